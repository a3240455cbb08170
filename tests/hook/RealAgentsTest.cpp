// The real coding agents, driven offline after Bellwick's own installer registered the hook
// tool: the agent's "needs you" (where it has one) and "done" reach the session bus as exactly
// its signals, and its own log shows its hooks ran and exited 0. Without the app in the way, a
// failure here lies in the agent's files, the installer or the hook tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusObserver.h"
#include "PrivateBus.h"
#include "agents/AgentTable.h"
#include "agents/AgentTestHome.h"
#include "support/RealAgents.h"

namespace bellwick::test {
namespace {

AgentSignal signal(const std::string& agent, const char* event) {
    return {"com.bellwick.agent." + agent, event, "a{ss}"};
}

class RealAgentsTest : public ::testing::TestWithParam<RealAgent> {};

TEST_P(RealAgentsTest, AsksAndFinishesOnTheBus) {
    const auto& agent = GetParam();
    PrivateBus& bus = PrivateBus::shared();
    AgentTestHome home;
    home.locations.helper = std::filesystem::path(BELLWICK_HOOK_PATH);
    RealAgentRun run(agent, home.locations, home.files, bus.address());
    if (auto why = run.unavailable(); !why.empty()) BELLWICK_REAL_AGENT_CANNOT_RUN(why);
    ASSERT_EQ(run.install(), "");

    // Each event the agent has, once, in order: needs you (where it has it), done.
    std::vector<AgentSignal> expected;
    for (const auto& event : bellwick::agent(agent.name).events)
        expected.push_back(signal(agent.name, std::string(event.member).c_str()));

    BusObserver observer(bus.address());
    run.start();
    EXPECT_TRUE(run.waitForTurnEnd()) << run.output() << run.ownLog();
    const auto seen = observer.collect(expected.size());
    EXPECT_EQ(seen, expected) << run.output();
    // The agent's own process ran the tool, and the tool names it. (Its forebears may all be
    // above the first process of the agent's namespace.)
    for (const auto& signal : seen) EXPECT_TRUE(signal.fields.count("pid")) << signal;
    EXPECT_EQ(run.finish(), 0) << run.output();
    EXPECT_EQ(run.missingFromLog(), std::vector<std::string>{}) << run.ownLog();
    if (!agent.hookExit.empty()) {
        EXPECT_EQ(run.hookExitStatuses(), std::vector<std::string>(expected.size(), "0"))
            << run.ownLog();
    }
}

INSTANTIATE_TEST_SUITE_P(Agents, RealAgentsTest, ::testing::ValuesIn(realAgents()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bellwick::test

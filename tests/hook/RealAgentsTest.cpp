// The real coding agents, driven offline after Bellwick's own installer registered the hook
// tool: the agent's "needs you" and "done" reach the session bus as exactly its two signals,
// and its own log shows both hooks ran and exited 0. Without the app in the way, a failure
// here lies in the agent's files, the installer or the hook tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusObserver.h"
#include "PrivateBus.h"
#include "agents/AgentTestHome.h"
#include "support/RealAgents.h"

namespace bellwick::test {
namespace {

AgentSignal signal(const std::string& agent, const char* event) {
    return {"com.bellwick.agent." + agent, event, ""};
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

    BusObserver observer(bus.address());
    run.start();
    EXPECT_TRUE(run.waitForTurnEnd()) << run.output() << run.ownLog();
    EXPECT_EQ(observer.collect(2), (std::vector<AgentSignal>{signal(agent.name, "needs_you"),
                                                             signal(agent.name, "done")}))
        << run.output();
    EXPECT_EQ(run.finish(), 0) << run.output();
    EXPECT_EQ(run.missingFromLog(), std::vector<std::string>{}) << run.ownLog();
}

INSTANTIATE_TEST_SUITE_P(Agents, RealAgentsTest, ::testing::ValuesIn(realAgents()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bellwick::test

// A seventh agent added as one row of a table (tests/support/SeventhAgent.h): the installers,
// the launch sync, the reset and the one switch for every agent follow it with no change
// anywhere else. The hook tool, the listener and the Agents tab have theirs in their folders.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AgentTestHome.h"
#include "TestStore.h"
#include "agents/AgentInstallers.h"
#include "agents/EveryAgentSwitch.h"
#include "support/SeventhAgent.h"

namespace bellwick::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The store type and the table both carry the extra agent, while the installers and the switch
// under test are the ordinary classes. A failure here means that one of them does not follow the
// table.
class SeventhAgentTest : public ::testing::Test {
  protected:
    fs::path file() const { return home.home(".seventh/hooks/bellwick.json"); }
    AgentInstaller& installer() { return agents[seventhAgent()]; }

    AgentTestHome home;
    // SeventhAgentStore adds the seventhAgentEnabled setting; the plain TestStore would not have
    // it.
    BasicTestStore<SeventhAgentStore> settings;
    SeventhAgentStore& store = settings.store;
    AgentInstallers agents{tableWithSeventhAgent(), AgentPorts{home.locations, home.files}};
};

TEST_F(SeventhAgentTest, ItsInstallerWritesItsOwnFileFromItsRowAndTakesItAway) {
    // Compares addresses: the lookup by id and the one by row must reach the same installer
    // object.
    ASSERT_EQ(agents.find("seventh"), &installer());
    EXPECT_EQ(installer().filePath(), file());
    EXPECT_FALSE(installer().isInstalled());
    ASSERT_EQ(installer().install(), std::nullopt);
    const std::string tool = "\"" + home.home(".bellwick/bin/bellwick-hook").string() + "\"";
    // The row's events appear under the agent's own names, with Bellwick's word at the end of the
    // command: stop runs done, ask runs needs_you. Only ask carries a timeout and a matcher.
    EXPECT_EQ(json::parse(readText(file())),
              json({{"version", 1},
                    {"hooks",
                     {{"stop", {{{"type", "command"}, {"bash", tool + " seventh done"}}}},
                      {"ask",
                       {{{"type", "command"},
                         {"bash", tool + " seventh needs_you"},
                         {"timeoutSec", 3},
                         {"matcher", "permission"}}}}}}}));
    // This file belongs to Bellwick alone, so its bytes equal the snippet and uninstall() deletes
    // it. The shared settings files of Gemini and Qwen stay in place instead.
    EXPECT_EQ(readText(file()), installer().hooksSnippet());
    EXPECT_TRUE(installer().isInstalled());
    ASSERT_EQ(installer().uninstall(), std::nullopt);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SeventhAgentTest, ItsLaunchSyncFollowsItsFile) {
    ASSERT_EQ(installer().install(), std::nullopt);
    store.seventhAgentEnabled = true;
    EXPECT_EQ(installer().syncWithSettings(store), std::nullopt);
    EXPECT_TRUE(store.seventhAgentEnabled()) << "entries found: it stays on";
    // Deleted behind the installer's back while the setting is still on. The sync must take the
    // file as the truth and correct the setting, not put the hooks back.
    fs::remove(file());
    EXPECT_EQ(installer().syncWithSettings(store), std::nullopt);
    EXPECT_FALSE(store.seventhAgentEnabled()) << "entries gone: it goes off";
    EXPECT_FALSE(fs::exists(file())) << "and nothing is written back";
}

TEST_F(SeventhAgentTest, TheResetRemovesItsFileAndSwitchesItOff) {
    // The fixture does not register the removals, so this has to come before resetToDefaults();
    // otherwise the reset would not know about the hook file.
    store.setResetParticipants({{}, agents.hookRemovals()});
    ASSERT_EQ(installer().install(), std::nullopt);
    store.seventhAgentEnabled = true;
    store.resetToDefaults();
    EXPECT_FALSE(store.seventhAgentEnabled());
    EXPECT_FALSE(fs::exists(file()));
}

// One toggle off and one back on. The first deletes the hook file and notes the agent's id in the
// store; the second turns the setting on and installs the hooks again.
TEST_F(SeventhAgentTest, TheSwitchForEveryAgentTakesItAlong) {
    ASSERT_EQ(installer().install(), std::nullopt);
    store.seventhAgentEnabled = true;
    EveryAgentSwitch every(agents, store);
    EXPECT_TRUE(every.isOn());
    EXPECT_TRUE(every.toggle().empty());
    EXPECT_FALSE(store.seventhAgentEnabled());
    EXPECT_FALSE(fs::exists(file()));
    // The list names just the agents that were on, here one. It is what tells this agent apart
    // from Claude, which was off from the start and must stay off after the second toggle.
    EXPECT_EQ(store.agentsSwitchedOffFromTray(), StringList{"seventh"});
    EXPECT_TRUE(every.toggle().empty());
    EXPECT_TRUE(store.seventhAgentEnabled());
    EXPECT_TRUE(installer().isInstalled());
    EXPECT_FALSE(store.claudeAgentEnabled()) << "only the one that was on comes back";
}

}  // namespace
}  // namespace bellwick::test

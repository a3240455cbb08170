/*
 * Runs a settings reset against actual hook files in a temporary home and checks the switches and
 * the files together. The fixture hands the store the installers' hook removals, so the outcome of
 * each removal decides whether that agent's switch is cleared. Hooks and switches have to be in
 * place before resetToDefaults(), which runs once per test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AgentTestHome.h"
#include "TestStore.h"
#include "agents/AgentInstallers.h"

namespace bellwick::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const json userGroup = {{"hooks", {{{"type", "command"}, {"command", "notify-send hi"}}}}};

class ResetHooksTest : public ::testing::Test {
  protected:
    // The body runs after every member is built, so it can use agents although that is declared
    // further down. Without this call the reset would have no hook removals to run.
    ResetHooksTest() { store.setResetParticipants({{}, agents.hookRemovals()}); }
    json document(const char* relative) const { return json::parse(readText(home.home(relative))); }

    AgentTestHome home;
    TestStore settings;
    SettingsStore& store = settings.store;
    AgentInstallers agents{agentTable(), AgentPorts{home.locations, home.files}};
    AgentInstaller& claude = agents[agent("claude")];
    AgentInstaller& codex = agents[agent("codex")];
};

TEST_F(ResetHooksTest, RemovesBothAgentsHooksAndClearsBothSwitches) {
    home.write(".claude/settings.json", json{{"hooks", {{"Stop", {userGroup}}}}}.dump());
    home.write(".codex/hooks.json", json{{"hooks", {{"PreToolUse", {userGroup}}}}}.dump());
    ASSERT_EQ(claude.install(), std::nullopt);
    ASSERT_EQ(codex.install(), std::nullopt);
    store.claudeAgentEnabled = true;
    store.codexAgentEnabled = true;

    store.resetToDefaults();
    EXPECT_FALSE(store.claudeAgentEnabled());
    EXPECT_FALSE(store.codexAgentEnabled());
    EXPECT_EQ(document(".claude/settings.json"), json({{"hooks", {{"Stop", {userGroup}}}}}));
    EXPECT_EQ(document(".codex/hooks.json"), json({{"hooks", {{"PreToolUse", {userGroup}}}}}));
    EXPECT_TRUE(fs::exists(home.home(".bellwick/bin/bellwick-hook"))) << "the tool stays";
}

TEST_F(ResetHooksTest, AFailedRemovalKeepsOnlyThatAgentsSwitch) {
    // Cut off in the middle of an array, so it cannot be parsed and Claude's removal has to fail
    // while Codex's goes through.
    const std::string broken = "{\"hooks\": {\"Stop\": [";
    home.write(".claude/settings.json", broken);
    ASSERT_EQ(codex.install(), std::nullopt);
    store.claudeAgentEnabled = true;
    store.codexAgentEnabled = true;
    store.claudeDoneSoundEnabled = false;

    store.resetToDefaults();
    EXPECT_TRUE(store.claudeAgentEnabled());
    EXPECT_TRUE(store.claudeDoneSoundEnabled()) << "everything else is reset";
    EXPECT_EQ(readText(home.home(".claude/settings.json")), broken);
    EXPECT_FALSE(store.codexAgentEnabled());
    EXPECT_FALSE(codex.isInstalled());
}

TEST_F(ResetHooksTest, WithoutAgentFilesNothingIsWrittenInTheHome) {
    store.resetToDefaults();
    EXPECT_FALSE(store.claudeAgentEnabled());
    EXPECT_FALSE(store.codexAgentEnabled());
    // A default-made directory_iterator is the end iterator, so equality means the home has no
    // entry at all, not even a .bellwick folder.
    EXPECT_EQ(fs::directory_iterator(home.locations.homePath), fs::directory_iterator());
}

}  // namespace
}  // namespace bellwick::test

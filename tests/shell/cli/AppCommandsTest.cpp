// What the running app does when the command line asks: the same switch rule as the Agents tab,
// the play rule, the mute; each change saved at once.
#include "shell/cli/AppCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "agents/AgentTestHome.h"
#include "agents/TestStore.h"
#include "support/RecordingSoundRequests.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Wires the real installers and a settings store to a recorder that stands in for the player, all
// on a temporary HOME. Member order matters: agents is built from locations and files, so they
// come first. The constructor's body runs after agents is built, so the paths set there count only
// because the installers look them up when used.
class AppCommandsTest : public ::testing::Test {
  protected:
    AppCommandsTest() {
        locations.homePath = home.path();
        locations.helper = fs::path(BELLWICK_HOOK_PATH);
    }

    TempDir home;
    FakeFileLocations locations;
    PosixFiles files;
    AgentInstallers agents{agentTable(), AgentPorts{locations, files}};
    TestStore settings;
    RecordingSoundRequests player;
    // Takes functions that return the objects rather than the objects themselves, so each is
    // fetched when a command needs it.
    AppCommands commands{{[this]() -> SettingsStore& { return settings.store; },
                          [this]() -> AgentInstallers& { return agents; },
                          [this]() -> SoundRequests& { return player; }}};
};

TEST_F(AppCommandsTest, SwitchingAnAgentWritesItsHooksThenItsSwitchAndSavesAtOnce) {
    EXPECT_EQ(commands.setAgentEnabled("gemini", true), std::nullopt);
    EXPECT_TRUE(settings.store.geminiAgentEnabled());
    EXPECT_EQ(settings.defaults.get<bool>("geminiAgentEnabled"), true) << "saved, not scheduled";
    // With no pending save, the value seen in defaults was written by the command itself and not
    // by a later timer.
    EXPECT_FALSE(settings.store.hasPendingSave());
    EXPECT_NE(readText(home / ".gemini/settings.json").find("bellwick-hook"), std::string::npos);
    EXPECT_EQ(commands.agentSwitches().at("gemini"), true);
    EXPECT_EQ(commands.agentSwitches().at("claude"), false);

    EXPECT_EQ(commands.setAgentEnabled("nobody", true), "no agent named 'nobody'");
    fs::create_directories(home / ".claude");
    // A cut-off array can't be parsed, so the installer has to refuse. The switch must then stay
    // off and the file keep its exact bytes.
    std::ofstream(home / ".claude/settings.json") << "[1,";
    const auto refused = commands.setAgentEnabled("claude", true);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("isn't valid JSON"), std::string::npos) << *refused;
    EXPECT_FALSE(settings.store.claudeAgentEnabled()) << "the switch follows the effect";
    EXPECT_EQ(readText(home / ".claude/settings.json"), "[1,");
}

TEST_F(AppCommandsTest, PlaysByThePlayRuleWhateverTheTriggersSwitchButNotWhileMuted) {
    // The trigger is off, yet play must still succeed. Single mode sends only the first of the two
    // paths, so the request below holds /a.wav alone.
    settings.store.usbEnabled = false;
    settings.store.usbPlugSoundMode = SoundSelectionMode::single;
    settings.store.usbPlugSoundPaths = {"/a.wav", "/b.wav"};
    EXPECT_EQ(commands.play("usb_plug"), std::nullopt);
    // battery_20 finds its threshold by the percentage 20. No threshold has 30, so battery_30 is
    // refused and adds no request.
    BatteryThreshold twenty;
    twenty.percentage = 20;
    twenty.customSoundPaths = {"/low.wav"};
    twenty.customSoundMode = SoundSelectionMode::shuffle;
    settings.store.batteryThresholds = {twenty};
    EXPECT_EQ(commands.play("battery_20"), std::nullopt);
    EXPECT_EQ(commands.play("battery_30"), "no sound for 'battery_30'");
    EXPECT_EQ(player.requests,
              (std::vector<SoundRequest>{{"single", "USB", "usb_plug", {"/a.wav"}},
                                         {"shuffle", "Battery", "battery_20", {"/low.wav"}}}));

    commands.setMuted(true);
    EXPECT_TRUE(settings.store.globalMute());
    EXPECT_EQ(settings.defaults.get<bool>("globalMute"), true);
    EXPECT_EQ(commands.play("usb_plug"), "all sounds are muted (bellwick unmute lets them play)");
    // Still the two requests from before: the refused play never got to the player.
    EXPECT_EQ(player.requests.size(), 2u);
    commands.setMuted(false);
    // No sound was set for this event here, and a request is still made, bringing the count to
    // three.
    EXPECT_EQ(commands.play("claude_done"), std::nullopt);
    EXPECT_EQ(player.requests.size(), 3u);
}

// Without the app the command line writes the switches and the mute straight into the stored
// settings by key. If a key differed from the store's, the app would never see the change.
// agentSwitch is a pointer to the store's member, so each row of the table is checked against its
// own setting.
TEST(StoredKeysTest, TheKeysTheCommandLineWritesAreTheStoresOwn) {
    TestStore settings;
    for (const AgentRow& row : agentTable())
        EXPECT_EQ((settings.store.*row.agentSwitch).key(), agentSwitchKey(row));
    EXPECT_EQ(settings.store.globalMute.key(), "globalMute");
}

}  // namespace
}  // namespace bellwick::test

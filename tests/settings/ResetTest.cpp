/*
 * Checks what a reset puts back, what it leaves alone and in which order it works. SetUp builds a
 * store whose settings differ from their defaults, and each test then resets it, with or without
 * participants registered beforehand. The participants are callbacks, among them one per agent
 * that removes its hooks and reports success. An agent's switch goes off only on a reported
 * success; false, an exception or no participant leaves it on.
 */
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "agents/AgentTable.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

using enum SoundSelectionMode;

class Reset : public ::testing::Test, protected test::StoreFixture {
  protected:
    void SetUp() override {
        // These four values are stored before the store is made. The reset has to leave them
        // alone, unlike the settings changed below.
        defaults.values["agentAnnouncementShown"] = true;
        defaults.values["agentsTabSeen"] = true;
        defaults.values["customSoundDisclaimerAcknowledged"] = true;
        defaults.values["removedBundledSoundKeys"] = StringList{"Meme/Bruh.mp3"};
        auto& s = make();
        s.globalMute = true;
        s.globalVolume = 0.2;
        s.cooldownSeconds = 4;
        s.showInDock = true;
        s.cpuThresholdPercent = 40;
        s.cpuSustainedSeconds = 30;
        s.wifiLatencyThresholdMs = 500;
        s.wifiPingIntervalSeconds = 60;
        // With all agents on, a switch found off after the reset must have been turned off by it.
        for (const auto& agent : agentTable()) s.*agent.agentSwitch = true;
        s.agentsSwitchedOffFromTray = {"gemini"};
        s.sayProjectName = true;
        s.remindWhenAgentWaits = false;
        s.showAgentNotifications = true;
        for (const auto& row : triggerTable()) {
            // Not each row has a switch of its own, so the pointer may be null. The unary star
            // binds tighter than .*, so this reads (*store).*(row.ownSwitch).
            if (row.ownSwitch) *store.*row.ownSwitch = false;
            *store.*row.paths = {"/custom/" + std::string(row.defaultSoundKey) + ".mp3"};
            *store.*row.mode = single;
        }
        s.batteryThresholds = {BatteryThreshold{}};
        for (auto group : {&SettingsStore::batteryEnabled, &SettingsStore::cpuEnabled,
                           &SettingsStore::wifiEnabled, &SettingsStore::usbEnabled})
            *store.*group = false;
        // Drops the calls recorded during this setup, so a test sees only those of the reset.
        presence.calls.clear();
        // Making the store registered the login item. Undoing that here means launchAtLogin can be
        // true later only if the reset registers it again.
        login.current = LoginItemStatus::notRegistered;
    }
};

TEST_F(Reset, PutsEverySettingBackAndSavesAtOnce) {
    std::vector<std::string> steps;
    // Changes that follow each other directly count as one "write", so steps shows the order of
    // the phases and not the number of settings changed.
    auto sub = store->subscribeToChanges([&] {
        if (steps.empty() || steps.back() != "write") steps.push_back("write");
    });
    store->setResetParticipants({
        [&] { steps.push_back("library"); },
        {{&SettingsStore::claudeAgentEnabled,
          [&] {
              steps.push_back("claude");
              return false;  // e.g. its settings file does not parse
          }},
         {&SettingsStore::codexAgentEnabled,
          [&] {
              steps.push_back("codex");
              return true;
          }}},
    });
    const int before = defaults.updates;
    store->resetToDefaults();

    // The first participant runs before any setting changes. The hook removals come after the
    // settings are back, one after the other, and the agent switches change last.
    EXPECT_EQ(steps, (std::vector<std::string>{"library", "write", "claude", "codex", "write"}));
    auto& s = *store;
    EXPECT_FALSE(s.globalMute() || s.showInDock() || s.sayProjectName());
    EXPECT_EQ(s.globalVolume(), 0.7);
    EXPECT_EQ(s.cooldownSeconds(), 1.0);
    EXPECT_TRUE(s.launchAtLogin());
    EXPECT_TRUE(s.batteryEnabled() && s.cpuEnabled() && s.wifiEnabled() && s.usbEnabled());
    EXPECT_EQ(s.cpuThresholdPercent(), 90.0);
    EXPECT_EQ(s.cpuSustainedSeconds(), 10.0);
    EXPECT_EQ(s.wifiLatencyThresholdMs(), 200.0);
    EXPECT_EQ(s.wifiPingIntervalSeconds(), 10.0);
    // Claude's removal returned false, so its switch stays on although the default is off; codex
    // reported success and went off.
    EXPECT_TRUE(s.claudeAgentEnabled());
    EXPECT_FALSE(s.codexAgentEnabled());
    for (const auto& row : triggerTable()) {
        if (row.ownSwitch) {
            EXPECT_TRUE((s.*row.ownSwitch)()) << row.name;
        }
        EXPECT_EQ((s.*row.paths)(), defaultsOf(row.defaultSoundKey)) << row.name;
        EXPECT_EQ((s.*row.mode)(), shuffle) << row.name;
    }
    ASSERT_EQ(s.batteryThresholds().size(), 5u);
    EXPECT_EQ(s.batteryThresholds()[4].percentage, 1);
    EXPECT_EQ(s.batteryThresholds()[4].customSoundPaths, defaultsOf("battery_1"));
    EXPECT_TRUE(s.agentsSwitchedOffFromTray().empty()) << "the tray item remembers none";
    EXPECT_TRUE(s.remindWhenAgentWaits());
    EXPECT_FALSE(s.showAgentNotifications());
    // The list was emptied in SetUp, so both calls come from the reset, in this order.
    EXPECT_EQ(presence.calls, (std::vector<std::string>{"hidden", "activate"}));

    // However many settings change, the defaults are updated once, and nothing is left for a later
    // save.
    EXPECT_EQ(defaults.updates, before + 1);
    EXPECT_FALSE(s.hasPendingSave());
    EXPECT_EQ(defaults.get<double>("globalVolume"), 0.7);
    EXPECT_EQ(defaults.get<bool>("claudeAgentEnabled"), true);
    EXPECT_EQ(defaults.get<bool>("remindWhenAgentWaits"), true);
    EXPECT_EQ(defaults.get<bool>("showAgentNotifications"), false);
    EXPECT_EQ(defaults.get<StringList>("usbPlugSoundPaths"), defaultsOf("usb_plug"));
    // The last two flags were not set by SetUp directly; the store wrote them when it was first
    // made.
    for (const char* key :
         {"agentAnnouncementShown", "agentsTabSeen", "customSoundDisclaimerAcknowledged",
          "launchAtLoginConfigured", "didMigrateCheekyIrishMan"})
        EXPECT_EQ(defaults.get<bool>(key), true) << key;
    EXPECT_EQ(defaults.get<StringList>("removedBundledSoundKeys"), StringList{"Meme/Bruh.mp3"});
}

// Nobody reports a removal, so the agents stay switched on, yet their sound lists still go back to
// the defaults.
TEST_F(Reset, WithoutParticipantsTheAgentSwitchesStay) {
    store->resetToDefaults();
    EXPECT_TRUE(store->claudeAgentEnabled());
    EXPECT_TRUE(store->codexAgentEnabled());
    EXPECT_EQ(store->claudeDoneSoundPaths(), defaultsOf("claude_done"));
}

TEST_F(Reset, AParticipantThatThrowsCountsAsFailed) {
    // The first participant is left empty, and the reset still runs through. The thrown value is
    // an int, so a handler for std::exception alone would not stop it.
    store->setResetParticipants({{},
                                 {{&SettingsStore::claudeAgentEnabled, [] { return true; }},
                                  {&SettingsStore::codexAgentEnabled, []() -> bool { throw 1; }}}});
    store->resetToDefaults();
    EXPECT_FALSE(store->claudeAgentEnabled());
    EXPECT_TRUE(store->codexAgentEnabled());
}

// Each switch goes off only when its own removal succeeded.
TEST_F(Reset, EachAgentIsJudgedByItsOwnRemoval) {
    std::vector<std::string> removed;
    auto removal = [&](Setting<bool> SettingsStore::*agent, const std::string& name, bool outcome) {
        // Name and outcome are captured by value because the callback runs long after this helper
        // has returned; removed outlives the reset and is shared by reference.
        return AgentHookRemoval{agent, [&removed, name, outcome] {
                                    removed.push_back(name);
                                    return outcome;
                                }};
    };
    ResetParticipants participants;
    participants.uninstallAgentHooks = {
        removal(&SettingsStore::geminiAgentEnabled, "gemini", true),
        removal(&SettingsStore::qwenAgentEnabled, "qwen", false),
        removal(&SettingsStore::copilotAgentEnabled, "copilot", true),
        {&SettingsStore::opencodeAgentEnabled, [&]() -> bool { throw 1; }},
    };
    store->setResetParticipants(std::move(participants));
    store->resetToDefaults();
    // Qwen's failure does not stop the removals after it: copilot still gets its turn.
    EXPECT_EQ(removed, (std::vector<std::string>{"gemini", "qwen", "copilot"}));
    EXPECT_FALSE(store->geminiAgentEnabled());
    EXPECT_TRUE(store->qwenAgentEnabled());
    EXPECT_FALSE(store->copilotAgentEnabled());
    EXPECT_TRUE(store->opencodeAgentEnabled());
    // A failed removal holds back only the switch. The sounds and the other settings of that agent
    // are reset all the same.
    EXPECT_EQ(store->qwenNeedsYouSoundPaths(), defaultsOf("qwen_needs_you"));
    EXPECT_TRUE(store->opencodeDoneSoundEnabled());
    EXPECT_EQ(defaults.get<bool>("copilotAgentEnabled"), false);
}

TEST_F(Reset, LaunchAtLoginShowsTheActualStateAfterwards) {
    // The reset asks for registration again, but the outcome is not "enabled", so the setting
    // reads false instead of its default true.
    login.registerOutcome = LoginItemStatus::requiresApproval;
    store->resetToDefaults();
    EXPECT_FALSE(store->launchAtLogin());
}

}  // namespace
}  // namespace bellwick

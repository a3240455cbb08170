/*
 * Checks how a settings store turns changes in memory into stored values. Assigning to a persisted
 * setting notifies observers and schedules a delayed save on the virtual queue; a later assignment
 * pushes that save back, and saveNow() replaces it with an immediate write. The tests count
 * updates of the in-memory defaults and advance the queue's clock by hand. launchAtLogin and
 * showInDock also drive the fake login item and the recording app presence.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "StoreFixture.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

using enum SoundSelectionMode;

class StoreWrite : public ::testing::Test, protected test::StoreFixture {
  protected:
    void SetUp() override {
        make();
        // Building the store may itself update the defaults, so the count is taken afterwards and
        // writes() reports only what the test body caused.
        baseline = defaults.updates;
    }
    int writes() const { return defaults.updates - baseline; }
    int baseline = 0;
};

TEST_F(StoreWrite, BurstOfChangesGivesOneWriteOneSecondAfterTheLast) {
    for (int i = 0; i < 20; ++i) {
        store->globalVolume = 0.01 * i;
        queue.advanceSeconds(0.025);
    }
    EXPECT_TRUE(store->hasPendingSave());
    // The last assignment is already 0.025 s old here. This step brings its age to 0.999 s, and
    // the next one to 1.001 s, past the delay. The first assignment is 1.474 s old after this
    // step, so a save timed from it would show up as an early write.
    queue.advanceSeconds(1.0 - 0.025 - 0.001);
    EXPECT_EQ(writes(), 0);
    queue.advanceSeconds(0.002);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(defaults.get<double>("globalVolume"), 0.19);
    EXPECT_FALSE(store->hasPendingSave());
    queue.advanceSeconds(10);
    EXPECT_EQ(writes(), 1);
}

TEST_F(StoreWrite, SaveNowWritesAtOnceAndCancelsThePendingSave) {
    store->usbEnabled = false;
    store->saveNow();
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(defaults.get<bool>("usbEnabled"), false);
    EXPECT_FALSE(store->hasPendingSave());
    queue.advanceSeconds(5);
    EXPECT_EQ(writes(), 1);
}

TEST_F(StoreWrite, EveryWriteOfAPersistedSettingSchedulesASave) {
    auto expectScheduled = [&](const char* what, auto&& write) {
        // Clears whatever the previous case left pending, so the flag checked below can come only
        // from this write.
        store->saveNow();
        write();
        EXPECT_TRUE(store->hasPendingSave()) << what;
    };
    expectScheduled("mute", [&] { store->globalMute = true; });
    expectScheduled("dock", [&] { store->showInDock = true; });
    expectScheduled("cpu", [&] { store->cpuThresholdPercent = 50; });
    expectScheduled("thresholds", [&] { store->batteryThresholds = {}; });
    expectScheduled("codex", [&] { store->codexAgentEnabled = true; });
    expectScheduled("opencode", [&] { store->opencodeAgentEnabled = true; });
    for (const auto& row : triggerTable()) {
        // cpu_throttle has no switch of its own, and applying a null member pointer would be
        // undefined behaviour.
        if (row.ownSwitch) expectScheduled("own", [&] { *store.*row.ownSwitch = false; });
        expectScheduled("mode", [&] { *store.*row.mode = single; });
        expectScheduled("paths", [&] { *store.*row.paths = {}; });
    }
    store->saveNow();
    store->launchAtLogin = false;
    EXPECT_FALSE(store->hasPendingSave());
}

TEST_F(StoreWrite, SaveWritesEveryPersistedKeyInOneUpdate) {
    store->cpuSoundMode = single;
    store->wifiLatencySoundPaths = {"/a.mp3", "/b.mp3"};
    store->saveNow();
    EXPECT_EQ(writes(), 1);
    // 19 switches, 6 numbers, 5 quiet switches, 3 quiet numbers, 26 own switches, 27 modes, 27
    // lists, the thresholds, the agents the tray switched off, the 2 flags.
    EXPECT_EQ(defaults.values.size(), 19u + 6u + 5u + 3u + 26u + 27u + 27u + 1u + 1u + 2u);
    EXPECT_EQ(defaults.get<std::string>("cpuSoundMode"), "single");
    EXPECT_EQ(defaults.get<std::string>("usbPlugSoundMode"), "shuffle");
    EXPECT_EQ(defaults.get<StringList>("wifiLatencySoundPaths"), (StringList{"/a.mp3", "/b.mp3"}));
    EXPECT_EQ(defaults.get<double>("cooldownSeconds"), 1.0);
    EXPECT_EQ(defaults.get<bool>("remindWhenAgentWaits"), true);
    EXPECT_EQ(defaults.get<bool>("showAgentNotifications"), false);
    EXPECT_FALSE(defaults.contains("cpuSoundPath"));
    EXPECT_FALSE(defaults.contains(""));
    auto json = text(*defaults.value("batteryThresholds"));
    EXPECT_EQ(json, encodeBatteryThresholds(store->batteryThresholds()));
    EXPECT_EQ(json.find('\n'), std::string::npos);
    EXPECT_EQ(decodeBatteryThresholds(json), store->batteryThresholds());
}

TEST_F(StoreWrite, ThresholdsThatCannotBeEncodedAreLeftAsStored) {
    store->saveNow();
    const auto before = *defaults.value("batteryThresholds");
    auto thresholds = store->batteryThresholds();
    // The byte 0xff never occurs in UTF-8, so encoding the thresholds as JSON fails. Only that key
    // is skipped: the mute written in the same save still arrives.
    thresholds[0].customSoundPaths = {"/bad\xff.mp3"};
    store->batteryThresholds = thresholds;
    store->globalMute = true;
    store->saveNow();
    EXPECT_EQ(*defaults.value("batteryThresholds"), before);
    EXPECT_EQ(defaults.get<bool>("globalMute"), true);
}

TEST_F(StoreWrite, ObserversHearEveryWrite) {
    int changes = 0;
    auto subscription = store->subscribeToChanges([&] { ++changes; });
    store->globalMute = true;
    store->globalMute = true;
    store->wifiConnectSoundPaths = {};
    store->batteryThresholds = {};
    // The repeated true counts too, since a write notifies even when the value stays the same: two
    // mutes, one list and one threshold write make 4.
    EXPECT_EQ(changes, 4);
    subscription.reset();
    store->globalMute = false;
    EXPECT_EQ(changes, 4);
}

TEST_F(StoreWrite, LaunchAtLoginSnapsBackWhenTheItemIsNotEnabled) {
    login.current = LoginItemStatus::notRegistered;
    login.registerOutcome = LoginItemStatus::requiresApproval;
    std::vector<bool> seen;
    auto sub = store->launchAtLogin.subscribe([&](bool v) { seen.push_back(v); });
    store->saveNow();
    store->launchAtLogin = true;
    // Observers hear the requested true first and then the false that replaces it, because
    // registration ended in requiresApproval rather than enabled.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(store->launchAtLogin());
    EXPECT_FALSE(store->isSettingLaunchAtLogin);
    EXPECT_EQ(login.registerCalls, 2);  // construction and this one
    EXPECT_FALSE(store->hasPendingSave());

    login.registerOutcome = LoginItemStatus::enabled;
    store->launchAtLogin = true;
    EXPECT_TRUE(store->launchAtLogin());
    store->launchAtLogin = false;
    EXPECT_EQ(login.unregisterCalls, 1);
    EXPECT_FALSE(store->launchAtLogin());
}

TEST_F(StoreWrite, DockPresenceFollowsShowInDock) {
    store->showInDock = false;
    // Hiding is followed by an activation, in that order; showing makes just the one call.
    EXPECT_EQ(presence.calls, (std::vector<std::string>{"hidden", "activate"}));
    presence.calls.clear();
    store->showInDock = true;
    EXPECT_EQ(presence.calls, std::vector<std::string>{"shown"});
    EXPECT_TRUE(store->hasPendingSave());
}

TEST_F(StoreWrite, ReplaceSoundPathRewritesTriggersAndThresholds) {
    const std::string custom = "/data/CustomSounds/Honk.mp3";
    store->chargerPlugSoundPaths = {"/keep.mp3", custom};
    store->codexDoneSoundPaths = {custom};
    auto thresholds = store->batteryThresholds();
    thresholds[2].customSoundPaths = {custom, custom, "/other.mp3"};
    store->batteryThresholds = thresholds;
    int changes = 0;
    auto sub = store->subscribeToChanges([&] { ++changes; });

    store->replaceSoundPath(custom, "/data/CustomSounds/Horn.mp3");
    // Only two trigger lists hold the path, yet all 27 are written back and notify; the thresholds
    // bring the other 5, so one replacement causes 32 notifications.
    EXPECT_EQ(changes, 27 + 5);
    EXPECT_EQ(store->chargerPlugSoundPaths(),
              (StringList{"/keep.mp3", "/data/CustomSounds/Horn.mp3"}));
    EXPECT_EQ(store->codexDoneSoundPaths(), StringList{"/data/CustomSounds/Horn.mp3"});
    EXPECT_EQ(
        store->batteryThresholds()[2].customSoundPaths,
        (StringList{"/data/CustomSounds/Horn.mp3", "/data/CustomSounds/Horn.mp3", "/other.mp3"}));

    // With no replacement given, each occurrence is removed: the threshold that held the path
    // twice keeps only /other.mp3, and its id stays the same.
    store->replaceSoundPath("/data/CustomSounds/Horn.mp3", std::nullopt);
    EXPECT_EQ(store->chargerPlugSoundPaths(), StringList{"/keep.mp3"});
    EXPECT_TRUE(store->codexDoneSoundPaths().empty());
    EXPECT_EQ(store->batteryThresholds()[2].customSoundPaths, StringList{"/other.mp3"});
    EXPECT_EQ(store->batteryThresholds()[2].id, thresholds[2].id);

    queue.advanceSeconds(1);
    EXPECT_EQ(defaults.get<StringList>("codexDoneSoundPaths"), StringList{});
    // The pending save had to run first, since make() destroys the old store and an unsaved change
    // goes with it. The new store finds the stored empty list and falls back to the built-in
    // sounds for codex_done.
    EXPECT_EQ(make().codexDoneSoundPaths(), defaultsOf("codex_done"));
}

TEST_F(StoreWrite, DestroyedStoreNeverSaves) {
    store->globalMute = true;
    store.reset();
    // The queue outlives the store, so the scheduled save must not run once its store is gone.
    queue.advanceSeconds(2);
    EXPECT_EQ(writes(), 0);
}

}  // namespace
}  // namespace bellwick

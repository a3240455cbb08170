/*
 * Checks which sounds the battery monitor requests as power readings change. Most cases are rows
 * of a table: a start reading is taken silently as the baseline, then each event changes the
 * settings or the reading, and the recorded requests must match exactly, order included. The
 * separate tests after it look at the monitor's state and at replaced sources, missing readings,
 * registration and stopping. Throughout, setBattery only prepares a reading; the monitor acts on
 * it when change() is called.
 */
#include "monitors/BatteryMonitor.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakePowerSources.h"
#include "MonitorFixture.h"

namespace bellwick::test {
namespace {

// Percentage and tag both go into the path, so a request shows which record was picked:
// threshold(10, true, "-first") gives /sounds/battery_10-first.wav.
BatteryThreshold threshold(std::int64_t percentage, bool enabled = true,
                           const std::string& tag = "") {
    BatteryThreshold t;
    t.percentage = percentage;
    t.enabled = enabled;
    t.customSoundMode = SoundSelectionMode::shuffle;
    t.customSoundPaths = {"/sounds/battery_" + std::to_string(percentage) + tag + ".wav"};
    return t;
}

// The request that threshold() with the same arguments must lead to, so the two path formats have
// to stay alike. The tag is in the path but not in the key: two records at 10 share battery_10 and
// differ only by file.
SoundRequest thresholdSound(std::int64_t percentage, const std::string& tag = "") {
    return {"shuffle",
            "Battery",
            "battery_" + std::to_string(percentage),
            {"/sounds/battery_" + std::to_string(percentage) + tag + ".wav"}};
}

// For the sounds that are not tied to a threshold: charger_plug, charger_unplug and fully_charged.
SoundRequest sound(std::string_view key) {
    return {"shuffle", "Battery", std::string(key), {soundFor(key)}};
}

using Configure = std::function<void(SettingsStore&)>;

// One power-source event: the settings changed just before it, the battery it reports, and
// the requests it must make.
struct Event {
    std::int64_t capacity;
    bool charging;
    // Compared as a list, so the order counts: a charger sound comes before a threshold or fully
    // charged sound from the same event. Empty means the event must be silent.
    std::vector<SoundRequest> expected;
    // Null when the event changes no setting; the test checks for that before calling it.
    Configure before = nullptr;
};

struct Sequence {
    std::string name;
    // The reading at start, from which the baseline is taken. It is not an event, so a level
    // already under a threshold here makes no sound.
    std::int64_t startCapacity;
    bool startCharging;
    std::vector<BatteryThreshold> thresholds;
    std::vector<Event> events;
};

// Works on a copy of the list and stores it back whole, as the setting is replaced and not edited
// in place. A wrong index throws from at().
void setThresholdEnabled(SettingsStore& s, std::size_t index, bool enabled) {
    auto list = s.batteryThresholds.get();
    list.at(index).enabled = enabled;
    s.batteryThresholds.set(list);
}

// A threshold fires at or below its percentage, then stays silent until the level is strictly
// above it. With 10, 30 and 20, a fall from 50 to 5 marks all three but plays 10 alone. 15 re-arms
// 10, and 25 re-arms 20. 8 then plays 10 again, 35 re-arms all, and 25 plays 30. A disabled
// threshold neither fires nor re-arms, so its mark survives until it is enabled again and the
// level rises past it.
const std::vector<Sequence>& sequences() {
    // The fully charged sound has a latch of its own, set at 100 on the charger. From a start at
    // 100 it is already set; unplugging at 100 keeps it, 99 clears it, and the next 100 on the
    // charger plays. A level of 101 does not clear it, and with the sound switched off it is not
    // set, so switching the sound on at 100 plays it. With the whole group off the last state is
    // frozen: the first event after it is back on is compared with what was seen before.
    static const std::vector<Sequence> all{
        {"StartBelowThresholdBeginsTriggeredAndRearmsOnlyAbove",
         15,
         false,
         {threshold(20)},
         {{15, false, {}},
          {14, false, {}},
          {5, false, {}},
          {20, true, {sound("charger_plug")}},
          {21, true, {}},
          {20, false, {sound("charger_unplug"), thresholdSound(20)}},
          {19, false, {}}}},
        {"LevelExactlyAtThresholdFires",
         50,
         false,
         {threshold(20), threshold(10)},
         {{21, false, {}}, {20, false, {thresholdSound(20)}}, {10, false, {thresholdSound(10)}}}},
        {"FallingPastSeveralThresholdsPlaysOnlyTheLowest",
         50,
         false,
         {threshold(10), threshold(30), threshold(20)},
         {{5, false, {thresholdSound(10)}},
          {15, false, {}},
          {25, false, {}},
          {8, false, {thresholdSound(10)}},
          {35, false, {}},
          {25, false, {thresholdSound(30)}}}},
        {"DefaultThresholdsFromTwelveToFourPlayFiveAndMarkBoth",
         12,
         false,
         {threshold(50), threshold(20), threshold(10), threshold(5), threshold(1)},
         {{4, false, {thresholdSound(5)}},
          {7, false, {}},
          {5, false, {thresholdSound(5)}},
          {3, false, {}},
          {1, false, {thresholdSound(1)}}}},
        {"OfTwoRecordsAtTheLowestPercentageTheFirstPlays",
         50,
         false,
         {threshold(30), threshold(10, true, "-first"), threshold(10, true, "-second")},
         {{10, false, {thresholdSound(10, "-first")}}}},
        {"TwoRecordsWithOnePercentageShareOneEntry",
         50,
         false,
         {threshold(20, true, "-first"), threshold(20, true, "-second")},
         {{20, false, {thresholdSound(20, "-first")}},
          {25, false, {}},
          {18, false, {thresholdSound(20, "-first")}}}},
        {"DisabledThresholdNeitherFiresNorRearms",
         50,
         false,
         {threshold(20)},
         {{20, false, {thresholdSound(20)}},
          {30, false, {}, [](auto& s) { setThresholdEnabled(s, 0, false); }},
          {20, false, {}, [](auto& s) { setThresholdEnabled(s, 0, true); }},
          {30, false, {}},
          {10, false, {}, [](auto& s) { setThresholdEnabled(s, 0, false); }},
          {10, false, {thresholdSound(20)}, [](auto& s) { setThresholdEnabled(s, 0, true); }}}},
        {"ThresholdAddedBelowTheLevelFiresAtTheNextEvent",
         15,
         false,
         {},
         {{15,
           false,
           {thresholdSound(20)},
           [](auto& s) { s.batteryThresholds.set({threshold(20)}); }},
          {15, false, {}}}},
        {"ThresholdsApplyWhileCharging",
         50,
         true,
         {threshold(20)},
         {{20, true, {thresholdSound(20)}}}},
        {"FullOnTheChargerAtStartThenUnplugAndReplug",
         100,
         true,
         {},
         {{100, true, {}},
          {100, false, {sound("charger_unplug")}},
          {99, false, {}},
          {99, true, {sound("charger_plug")}},
          {100, true, {sound("fully_charged")}},
          {100, true, {}},
          {100, false, {sound("charger_unplug")}},
          {100, true, {sound("charger_plug")}}}},
        {"PluggingInAtFullRequestsPlugThenFullyCharged",
         100,
         false,
         {},
         {{100, true, {sound("charger_plug"), sound("fully_charged")}}}},
        {"FullOnBatteryLeavesTheLatchAlone",
         95,
         false,
         {},
         {{100, false, {}}, {100, true, {sound("charger_plug"), sound("fully_charged")}}}},
        {"FullyChargedSoundOffKeepsTheLatchClear",
         99,
         true,
         {},
         {{100, true, {}, [](auto& s) { s.fullyChargedSoundEnabled.set(false); }},
          {100, true, {}},
          {100,
           true,
           {sound("fully_charged")},
           [](auto& s) { s.fullyChargedSoundEnabled.set(true); }},
          {100, true, {}}}},
        {"CapacityAboveOneHundredLeavesTheLatchAlone",
         99,
         true,
         {},
         {{100, true, {sound("fully_charged")}}, {101, true, {}}, {100, true, {}}}},
        {"ChargerSoundsOffStillTrackTheCharger",
         50,
         false,
         {},
         {{50, true, {}, [](auto& s) { s.chargerPlugSoundEnabled.set(false); }},
          {50, true, {}, [](auto& s) { s.chargerPlugSoundEnabled.set(true); }},
          {50, false, {}, [](auto& s) { s.chargerUnplugSoundEnabled.set(false); }},
          {50, false, {}, [](auto& s) { s.chargerUnplugSoundEnabled.set(true); }},
          {50, true, {sound("charger_plug")}}}},
        {"GroupOffIgnoresEventsAndComparesWithTheLastStateSeenWhileOn",
         50,
         false,
         {threshold(20)},
         {{50, true, {}, [](auto& s) { s.batteryEnabled.set(false); }},
          {15, true, {}},
          {15, false, {}},
          {15,
           true,
           {sound("charger_plug"), thresholdSound(20)},
           [](auto& s) { s.batteryEnabled.set(true); }}}},
        {"GroupOffAndOnWithoutAChangePlaysNothing",
         50,
         true,
         {},
         {{50, false, {}, [](auto& s) { s.batteryEnabled.set(false); }},
          {50, true, {}, [](auto& s) { s.batteryEnabled.set(true); }}}},
        {"ChargerInAndOutBetweenEventsPlaysNothing", 50, false, {}, {{50, false, {}}}},
    };
    return all;
}

// MonitorFixture is already a gtest fixture and brings the store and the player.
// WithParamInterface adds just the parameter; TestWithParam would bring in a second Test base.
class BatterySequence : public MonitorFixture, public ::testing::WithParamInterface<Sequence> {};

TEST_P(BatterySequence, RequestsExactlyTheExpectedSounds) {
    const auto& sequence = GetParam();
    FakePowerSources power;
    // Stored before start(), as the baseline marks the thresholds that the first reading is
    // already at or under.
    store.batteryThresholds.set(sequence.thresholds);
    power.setBattery(sequence.startCapacity, sequence.startCharging);
    BatteryMonitor monitor(store, player, power);
    monitor.start();
    EXPECT_TRUE(player.requests.empty()) << "the baseline plays nothing";

    for (std::size_t i = 0; i < sequence.events.size(); ++i) {
        const auto& event = sequence.events[i];
        // The setting changes first, so the event below is judged under the new value. Clearing
        // the requests after it leaves just those of the power event to compare.
        if (event.before) event.before(store);
        player.requests.clear();
        power.setBattery(event.capacity, event.charging);
        power.change();
        EXPECT_EQ(player.requests, event.expected)
            << "event " << i << " at " << event.capacity << "%, charging " << event.charging;
    }
}

INSTANTIATE_TEST_SUITE_P(Events, BatterySequence, ::testing::ValuesIn(sequences()),
                         [](const auto& info) { return info.param.name; });

class BatteryMonitorTest : public MonitorFixture {
  protected:
    // A member of the fixture, so it outlives the monitors that tests create as locals and whose
    // destructors still call it.
    FakePowerSources power;
};

TEST_F(BatteryMonitorTest, BaselineIsTakenEvenWithTheGroupOff) {
    store.batteryEnabled.set(false);
    // The disabled 15 is there for the second monitor: its level of 15 reaches that threshold as
    // well as 20, yet 20 alone may be marked.
    store.batteryThresholds.set({threshold(10), threshold(20), threshold(15, false)});
    power.setBattery(100, true);
    BatteryMonitor monitor(store, player, power);
    monitor.start();
    EXPECT_TRUE(monitor.lastCharging());
    EXPECT_TRUE(monitor.lastFullyChargedTriggered());
    EXPECT_EQ(monitor.triggeredThresholds(), (std::set<std::int64_t>{}));

    power.setBattery(15, false);
    // A new monitor, because the first one already has its baseline and a further start() on it
    // would not take another.
    BatteryMonitor low(store, player, power);
    low.start();
    EXPECT_FALSE(low.lastCharging());
    EXPECT_FALSE(low.lastFullyChargedTriggered());
    EXPECT_EQ(low.triggeredThresholds(), (std::set<std::int64_t>{20}))
        << "disabled thresholds are not taken into the baseline";
}

// A replaced source (a restarted daemon, the kernel in its place) is heard as at start.
TEST_F(BatteryMonitorTest, AReplacedSourceIsANewBaseline) {
    store.batteryThresholds.set({threshold(50), threshold(20)});
    power.setBattery(30, false);
    BatteryMonitor monitor(store, player, power);
    monitor.start();
    // At 30 the threshold of 50 is already passed and 20 is not, so the steps below have one mark
    // to clear and one to add.
    ASSERT_EQ(monitor.triggeredThresholds(), (std::set<std::int64_t>{50}));

    power.setBattery(100, true);  // the new source differs in everything
    power.change(PowerChange::replaced);
    EXPECT_TRUE(player.requests.empty());
    EXPECT_TRUE(monitor.lastCharging());
    EXPECT_TRUE(monitor.lastFullyChargedTriggered());
    EXPECT_TRUE(monitor.triggeredThresholds().empty()) << "a level above re-arms";

    // As an ordinary event, this fall from 100 to 15 would play the threshold at 20. As a
    // replacement it marks both thresholds in silence.
    power.setBattery(15, true);
    power.change(PowerChange::replaced);
    EXPECT_TRUE(player.requests.empty());
    EXPECT_EQ(monitor.triggeredThresholds(), (std::set<std::int64_t>{50, 20}));

    // Back to an ordinary event, compared with the replaced source's state: the charger edge
    // sounds, while both thresholds are marked already.
    power.setBattery(15, false);
    power.change();
    EXPECT_EQ(player.requests, std::vector{sound("charger_unplug")});
}

TEST_F(BatteryMonitorTest, AReplacedSourceWithoutABatteryYetTakesItsFirstReadingAsBaseline) {
    store.batteryThresholds.set({threshold(20)});
    power.setBattery(50, false);
    BatteryMonitor monitor(store, player, power);
    monitor.start();

    // A snapshot that reports no battery, unlike a reset one, which is no reading at all. The wait
    // for a baseline has to last through the plain change that follows as well.
    power.current = PowerSnapshot{};  // a daemon still coming up
    power.change(PowerChange::replaced);
    power.change();
    // Compared with the old 50 % on battery, this would play the plug sound and the threshold at
    // 20. It must be silent, being the first battery reading since the replacement.
    power.setBattery(10, true);
    power.change();
    EXPECT_TRUE(player.requests.empty());
    EXPECT_TRUE(monitor.lastCharging());
    // Just the unplug sound is expected, which also shows that 20 was marked by the silent reading
    // at 10.
    power.setBattery(10, false);
    power.change();
    EXPECT_EQ(player.requests, std::vector{sound("charger_unplug")});
}

TEST_F(BatteryMonitorTest, AtAFullBatteryTheLatchHoldsAcrossChargerEdges) {
    power.setBattery(100, true);
    BatteryMonitor monitor(store, player, power);
    // Set after the monitor is built but before start(), so the baseline must read the store at
    // start and not at construction.
    store.batteryThresholds.set({threshold(99)});
    monitor.start();
    EXPECT_TRUE(monitor.lastFullyChargedTriggered());
    EXPECT_TRUE(monitor.triggeredThresholds().empty());

    power.setBattery(100, false);
    power.change();
    power.setBattery(100, true);
    power.change();
    EXPECT_EQ(player.requests, (std::vector{sound("charger_unplug"), sound("charger_plug")}))
        << "the latch stays set at 100 % and the 99 % threshold stays armed";
}

TEST_F(BatteryMonitorTest, MachineWithoutABatteryRegistersButNeverPlays) {
    power.current = PowerSnapshot{};  // a UPS, say, but no battery of the machine's own
    store.batteryThresholds.set({threshold(20)});
    BatteryMonitor monitor(store, player, power);
    monitor.start();
    EXPECT_TRUE(monitor.isRegistered());
    for (int i = 0; i < 3; ++i) power.change();
    // From no battery to no reading and back again: neither step may be taken for a charger edge.
    power.current.reset();
    power.change();
    power.current = PowerSnapshot{};
    power.change();
    EXPECT_TRUE(player.requests.empty());
    EXPECT_FALSE(monitor.lastCharging());
    EXPECT_TRUE(monitor.triggeredThresholds().empty());
}

TEST_F(BatteryMonitorTest, AMissingReadingChangesNothing) {
    store.batteryThresholds.set({threshold(20)});
    power.setBattery(50, true);
    BatteryMonitor monitor(store, player, power);
    monitor.start();
    // If a missing reading counted as unplugged, this step would play the unplug sound and the
    // next one the plug sound.
    power.current.reset();
    power.change();
    power.setBattery(50, true);
    power.change();
    EXPECT_TRUE(player.requests.empty());
    EXPECT_TRUE(monitor.lastCharging());
}

TEST_F(BatteryMonitorTest, StartsOnceAndStopKeepsItsState) {
    store.batteryThresholds.set({threshold(20)});
    power.setBattery(10, true);
    BatteryMonitor monitor(store, player, power);
    monitor.start();
    // Differs from the first reading in both level and charger, so a baseline taken again by the
    // second start() would show in lastCharging().
    power.setBattery(50, false);
    monitor.start();
    EXPECT_EQ(power.startCalls, 1);
    EXPECT_TRUE(monitor.lastCharging()) << "a second start takes no new baseline";

    monitor.stop();
    EXPECT_EQ(power.stopCalls, 1);
    EXPECT_FALSE(power.watching());
    EXPECT_TRUE(monitor.lastCharging());
    EXPECT_EQ(monitor.triggeredThresholds(), (std::set<std::int64_t>{20}));
    // Stopping twice must reach the source once; the count stays at 1.
    monitor.stop();
    EXPECT_EQ(power.stopCalls, 1);
}

TEST_F(BatteryMonitorTest, FailedRegistrationStaysSilent) {
    power.startSucceeds = false;
    power.setBattery(100, true);
    // At a level of 100 this threshold would be marked by any baseline, so the empty set below
    // proves that none was taken.
    store.batteryThresholds.set({threshold(100)});
    BatteryMonitor monitor(store, player, power);
    monitor.start();
    EXPECT_FALSE(monitor.isRegistered());
    EXPECT_FALSE(monitor.lastCharging()) << "no baseline without registration";
    EXPECT_TRUE(monitor.triggeredThresholds().empty());
    // The source reports a change even so; a monitor that is not registered must not react.
    power.change();
    EXPECT_TRUE(player.requests.empty());
}

TEST_F(BatteryMonitorTest, DestroyedMonitorUnregisters) {
    power.setBattery(50, false);
    {
        BatteryMonitor monitor(store, player, power);
        monitor.start();
    }
    // Nobody called stop() here, so the one call comes from the destructor. Without it the source
    // would go on calling a monitor that is gone.
    EXPECT_EQ(power.stopCalls, 1);
    power.change();
    EXPECT_TRUE(player.requests.empty());
}

TEST_F(BatteryMonitorTest, ModesFollowThePlayRule) {
    // In single mode the request carries the first path alone, while shuffle hands over the whole
    // list. The second path here must therefore not appear.
    auto single = threshold(20);
    single.customSoundMode = SoundSelectionMode::single;
    single.customSoundPaths = {"/sounds/first.wav", "/sounds/second.wav"};
    // An empty list does not suppress the request: it is still made, with no paths, and the player
    // is left to deal with it.
    auto empty = threshold(10);
    empty.customSoundMode = SoundSelectionMode::single;
    empty.customSoundPaths = {};
    store.batteryThresholds.set({single, empty});
    store.chargerUnplugSoundMode.set(SoundSelectionMode::single);
    store.chargerUnplugSoundPaths.set({});
    store.chargerPlugSoundPaths.set({"/sounds/a.wav", "/sounds/b.wav"});

    // The requests are not cleared between the steps, so the final list covers all three. The fall
    // to 15 gives unplug and then 20, the fall to 5 gives 10, and the last step gives the plug
    // sound with both its paths.
    power.setBattery(50, true);
    BatteryMonitor monitor(store, player, power);
    monitor.start();
    power.setBattery(15, false);
    power.change();
    power.setBattery(5, false);
    power.change();
    power.setBattery(5, true);
    power.change();
    EXPECT_EQ(player.requests,
              (std::vector<SoundRequest>{
                  {"single", "Battery", "charger_unplug", {}},
                  {"single", "Battery", "battery_20", {"/sounds/first.wav"}},
                  {"single", "Battery", "battery_10", {}},
                  {"shuffle", "Battery", "charger_plug", {"/sounds/a.wav", "/sounds/b.wav"}}}));
}

// Levels are not clamped or rejected: 250 is simply above 20 and leaves it armed, and -3 is below
// it and plays it.
TEST_F(BatteryMonitorTest, LevelsOutsideTheRangeAreTakenAsReported) {
    store.batteryThresholds.set({threshold(20)});
    power.setBattery(250, false);
    BatteryMonitor monitor(store, player, power);
    monitor.start();
    EXPECT_TRUE(monitor.triggeredThresholds().empty());
    power.setBattery(-3, false);
    power.change();
    EXPECT_EQ(player.requests, std::vector{thresholdSound(20)});
}

}  // namespace
}  // namespace bellwick::test

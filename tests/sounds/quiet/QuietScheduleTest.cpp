/*
 * Checks that the schedule keeps the quiet reason and the timed mute's end right while time
 * passes, the clock or zone changes, the machine sleeps, or a setting or Do Not Disturb switches.
 * The fixture builds the store, the policy on it and the schedule on both, and counts the
 * schedule's notices in changes. Tests act, move virtual time and read reason() and end(). A
 * quit() followed by start() is a restart, with defaults carrying the saved settings across.
 */
#include "sounds/quiet/QuietSchedule.h"

#include <gtest/gtest.h>

#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "sounds/quiet/QuietPolicy.h"
#include "support/FakeDesktop.h"
#include "support/FakeLoginItem.h"
#include "support/FakeWallClock.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"
#include "support/TempDir.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {
namespace {

using namespace std::chrono_literals;

// The tray's view of the quiet rules, in virtual time on a wall clock that starts at 14:05.
class QuietScheduleTest : public ::testing::Test {
  protected:
    QuietScheduleTest() { start(); }

    // The app's start: a store over the defaults as saved, and the schedule on it.
    void start() {
        // Taken down in the reverse of the order below, because the schedule was given the policy
        // and the store, and the policy was given the store. On the first start all three are null
        // and this does nothing.
        schedule.reset();
        policy.reset();
        store.reset();
        store = std::make_unique<SettingsStore>(
            SettingsPorts{defaults, queue, loginItem, presence, files, Resources{temp.path()}});
        // There is no terminal focus to ask in these tests, and none of them turns that rule on.
        policy =
            std::make_unique<QuietPolicy>(QuietPorts{*store, &wall, &doNotDisturb, nullptr, {}});
        schedule = std::make_unique<QuietSchedule>(*store, wall, *policy, &doNotDisturb);
        // Set back before observing, so that a test counts from its latest start.
        changes = 0;
        observation = schedule->observe([this] { ++changes; });
    }
    // The app quits: what is pending is saved.
    void quit() {
        // Settings reach defaults a little after they change. Without this, a mute chosen just
        // before quitting could be lost to the next start.
        store->saveNow();
        // Ends the observation while the schedule it belongs to still exists.
        observation.reset();
        schedule.reset();
    }
    std::optional<std::string> reason() const { return schedule->quietReason(); }
    std::optional<std::string> end() const { return schedule->timedMuteEnd(); }
    void quietHours(int from, int to) {
        store->quietHoursFrom = double(from);
        store->quietHoursTo = double(to);
        // Switched on last, so that the hours are never in force with just one of their ends set.
        store->quietHoursEnabled = true;
    }

    TempDir temp;
    MemoryDefaults defaults;
    PosixFiles files;
    VirtualQueue queue;
    FakeLoginItem loginItem;
    RecordingAppPresence presence;
    FakeWallClock wall{queue, 14, 5};
    FakeDoNotDisturb doNotDisturb;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<QuietPolicy> policy;
    std::unique_ptr<QuietSchedule> schedule;
    // Declared after the schedule, so it is destroyed first, in the same order as in quit.
    Subscription observation;
    int changes = 0;
};

TEST_F(QuietScheduleTest, TimedMuteRunsAnHourShowsItsEndAndEndsByItself) {
    EXPECT_EQ(reason(), std::nullopt);
    EXPECT_EQ(wall.pendingWakes(), 0u) << "nothing to wait for";
    schedule->toggleTimedMute();
    EXPECT_EQ(end(), "15:05");
    EXPECT_EQ(reason(), "muted until 15:05");
    EXPECT_EQ(changes, 1);
    // Gives the delayed save time to happen, and uses up the first second of the hour.
    queue.advance(1s);
    EXPECT_EQ(defaults.get<double>("mutedUntil"), store->mutedUntil()) << "saved as its end";

    // Brings the time to 59 min 59 s after the start, one second short of the end; the next step
    // lands on it exactly.
    queue.advance(59min + 58s);
    EXPECT_EQ(end(), "15:05");
    queue.advance(1s);
    EXPECT_EQ(end(), std::nullopt);
    EXPECT_EQ(reason(), std::nullopt);
    // One notice for the start and one for the end. The passing of time in between gives none.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(store->mutedUntil(), 0.0) << "an end that passed is cleared";
    queue.advance(1s);
    EXPECT_EQ(defaults.get<double>("mutedUntil"), 0.0);
    EXPECT_EQ(wall.pendingWakes(), 0u);
}

TEST_F(QuietScheduleTest, ChoosingItAgainEndsItAndMuteAllStaysApart) {
    schedule->toggleTimedMute();
    store->globalMute = true;
    EXPECT_EQ(reason(), "muted") << "the first rule that holds";
    // The mute of all sounds is on, yet this must act on the timed mute alone.
    schedule->toggleTimedMute();
    EXPECT_EQ(end(), std::nullopt);
    EXPECT_TRUE(store->globalMute());
    store->globalMute = false;
    EXPECT_EQ(reason(), std::nullopt);

    schedule->toggleTimedMute();
    store->globalMute = true;
    queue.advance(1h);
    EXPECT_EQ(end(), std::nullopt);
    EXPECT_TRUE(store->globalMute()) << "the timed mute's end leaves Mute All Sounds on";
    EXPECT_EQ(reason(), "muted");
}

TEST_F(QuietScheduleTest, ARestartInTheMiddleKeepsTheEnd) {
    schedule->toggleTimedMute();
    queue.advance(20min);
    quit();
    // It is now 14:35, so the mute has 30 minutes left after the restart. Had the hour begun anew,
    // the end would read 15:35.
    queue.advance(10min);  // while the app is not running
    start();
    EXPECT_EQ(end(), "15:05");
    EXPECT_EQ(reason(), "muted until 15:05");
    queue.advance(30min);
    EXPECT_EQ(end(), std::nullopt);

    schedule->toggleTimedMute();  // until 16:05
    quit();
    // The clock passes 16:05 with no schedule there to see it, so start itself must notice the old
    // end and clear it.
    queue.advance(2h);
    start();
    EXPECT_EQ(end(), std::nullopt) << "it ended while the app was away";
    EXPECT_EQ(store->mutedUntil(), 0.0);
}

TEST_F(QuietScheduleTest, ClockAndZoneChangesTakeEffectAtOnce) {
    schedule->toggleTimedMute();
    // The offset is in minutes. The clock face moves on by an hour, and so does the shown end,
    // from 15:05 to 16:05.
    wall.setZone(60);
    EXPECT_EQ(end(), "16:05") << "the same instant in the new zone";
    wall.setZone(0);
    // The stored end at 15:05 would now be more than four hours away, so it is cut to an hour from
    // 11:00.
    wall.setLocal(11, 0);  // set back three hours
    EXPECT_EQ(end(), "12:00") << "never longer than an hour from now";
    queue.advance(1h);
    EXPECT_EQ(end(), std::nullopt);

    // Starts at 12:00 and would end at 13:00, which the jump to 14:00 leaves behind.
    schedule->toggleTimedMute();
    wall.setLocal(14, 0);  // set forward past the end
    EXPECT_EQ(end(), std::nullopt);
    EXPECT_EQ(reason(), std::nullopt);
}

TEST_F(QuietScheduleTest, ASleepAcrossTheEndIsSeenOnWaking) {
    schedule->toggleTimedMute();
    // The clock reads 16:05 on waking, past the end at 15:05. The checks follow without moving the
    // queue, so waking itself must bring the schedule up to date.
    wall.sleep(2h);
    EXPECT_EQ(end(), std::nullopt);
    EXPECT_EQ(reason(), std::nullopt);
}

TEST_F(QuietScheduleTest, QuietHoursBeginAndEndOnTimeAcrossMidnight) {
    wall.setLocal(21, 59);
    quietHours(22 * 60, 7 * 60);
    EXPECT_EQ(reason(), std::nullopt);
    // Stops at 21:59:59, a second before the start, so the next step shows that the hours begin at
    // 22:00 sharp.
    queue.advance(59s);
    EXPECT_EQ(reason(), std::nullopt);
    queue.advance(1s);
    EXPECT_EQ(reason(), "quiet hours until 07:00");
    queue.advance(2h);  // midnight
    EXPECT_EQ(reason(), "quiet hours until 07:00");
    // Reaches 06:59:59, and the last second ends the hours at 07:00.
    queue.advance(6h + 59min + 59s);
    EXPECT_EQ(reason(), "quiet hours until 07:00");
    queue.advance(1s);
    EXPECT_EQ(reason(), std::nullopt);
    EXPECT_EQ(wall.pendingWakes(), 1u) << "one wait, for the next edge";
    store->quietHoursEnabled = false;
    // With the hours off there is no edge left to wait for, so the wait must be dropped at once.
    EXPECT_EQ(wall.pendingWakes(), 0u);
}

TEST_F(QuietScheduleTest, QuietHoursFollowTheClockTheZoneAndASleep) {
    quietHours(22 * 60, 7 * 60);
    EXPECT_EQ(reason(), std::nullopt);
    wall.setLocal(23, 0);
    EXPECT_EQ(reason(), "quiet hours until 07:00");
    wall.setZone(-10 * 60);  // 13:00 there
    EXPECT_EQ(reason(), std::nullopt);
    wall.setZone(0);
    EXPECT_EQ(reason(), "quiet hours until 07:00");
    wall.sleep(9h);  // wakes at 08:00
    EXPECT_EQ(reason(), std::nullopt);
    // At 08:00 the old window was over; moving its end to 09:00 puts the present moment back
    // inside.
    store->quietHoursTo = 9 * 60.0;
    EXPECT_EQ(reason(), "quiet hours until 09:00") << "a changed setting counts at once";
}

TEST_F(QuietScheduleTest, DoNotDisturbIsToldAsItSwitches) {
    doNotDisturb.set(DoNotDisturbState::on);
    EXPECT_EQ(reason(), "Do Not Disturb");
    EXPECT_EQ(changes, 1);
    // A state that cannot be read counts as not on, so the reason goes away and gives the second
    // notice.
    doNotDisturb.set(DoNotDisturbState::unknown);
    EXPECT_EQ(reason(), std::nullopt);
    store->quietInDoNotDisturb = false;
    doNotDisturb.set(DoNotDisturbState::on);
    EXPECT_EQ(reason(), std::nullopt);
    // Still two: with the setting off, the last switch left the reason as it was, and a notice
    // tells of a changed reason, not of each switch.
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace bellwick::test

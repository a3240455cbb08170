/*
 * Runs the wall clock on a real Qt event loop with real short waits. Timers and change notices
 * reach the test only while that loop runs, so each test arms them first and then runs the loop
 * until something happened, or for a fixed time to show that nothing did. Zone changes are played
 * out on a link in a temporary folder.
 */
#include "platform/linux/time/LinuxWallClock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ChildProcess.h"
#include "platform/linux/session/QtMainQueue.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(LinuxWallClock, WaitsRunAtTheirWallTimeOnceAndNotWhenCancelled) {
    test::ensureQtApplication();
    QtMainQueue queue;
    LinuxWallClock clock(queue);
    const WallTime start = clock.now();
    std::vector<std::string> ran;
    std::optional<WallTime> soonAt;
    auto soon = clock.wakeAt(start + 50ms, [&] {
        ran.push_back("soon");
        soonAt = clock.now();
    });
    auto past = clock.wakeAt(start - 1h, [&] { ran.push_back("past"); });
    auto cancelled = clock.wakeAt(start + 20ms, [&] { ran.push_back("cancelled"); });
    cancelled.cancel();
    // The epoch lies decades back; like the wait an hour ago, it must run soon and not be lost.
    auto epoch = clock.wakeAt(WallTime{}, [&] { ran.push_back("epoch"); });
    ASSERT_TRUE(test::runQtLoopUntil([&] { return ran.size() >= 3; }, 5s));
    test::runQtLoopFor(100ms);
    // Only which waits ran is checked, not their order.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"epoch", "past", "soon"}));
    ASSERT_TRUE(soonAt);
    EXPECT_GE(*soonAt, start + 50ms) << "not before its time";
}

TEST(LinuxWallClock, LocalTimeFollowsTheZone) {
    // The zone is set in a child process's environment, so this process keeps its own; the parent
    // only checks the child's exit code.
    if (!test::isRerunChild()) {
        EXPECT_EQ(test::rerunThisTest({}, {"TZ=Asia/Kolkata"}), 0);
        return;
    }
    test::ensureQtApplication();
    QtMainQueue queue;
    LinuxWallClock clock(queue);
    const LocalTime atEpoch = clock.local(WallTime{});
    EXPECT_EQ(atEpoch.hour, 5);
    EXPECT_EQ(atEpoch.minute, 30);
    // 3:29:59 UTC plus 5:30 is 8:59:59, or 32399 seconds into the day.
    EXPECT_EQ(clock.local(WallTime{} + 3h + 29min + 59s).secondOfDay(), (8 * 60 + 59) * 60 + 59);
}

// The zone's link is replaced whole, as timedatectl does; a file of another name beside it does
// not count.
TEST(LinuxWallClock, AReplacedZoneLinkIsToldToTheWatchers) {
    test::ensureQtApplication();
    test::TempDir etc;
    fs::create_symlink("/usr/share/zoneinfo/UTC", etc / "localtime");
    QtMainQueue queue;
    LinuxWallClock clock(queue, etc / "localtime");
    int told = 0;
    auto watch = clock.watchChanges([&] { ++told; });
    etc.write("hostname", "box\n");
    test::runQtLoopFor(100ms);
    EXPECT_EQ(told, 0);
    // Renaming over the old link swaps it in one step, so exactly one notice is expected.
    fs::create_symlink("/usr/share/zoneinfo/Europe/Berlin", etc / "localtime.new");
    fs::rename(etc / "localtime.new", etc / "localtime");
    EXPECT_TRUE(test::runQtLoopUntil([&] { return told == 1; }, 5s));
    watch.cancel();
    fs::remove(etc / "localtime");
    fs::create_symlink("/usr/share/zoneinfo/UTC", etc / "localtime");
    test::runQtLoopFor(100ms);
    EXPECT_EQ(told, 1) << "no one watches any more";
}

}  // namespace
}  // namespace bellwick

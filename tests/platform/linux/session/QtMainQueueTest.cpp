/*
 * Checks that posts from another thread, one-shot timers and repeating timers run once the Qt loop
 * turns, and that cancelled ones stay quiet.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/linux/session/QtMainQueue.h"
#include "support/QtLoop.h"

namespace bellwick {

TEST(QtMainQueue, RunsPostsFromOtherThreadsAndCancelsTimers) {
    test::ensureQtApplication();
    QtMainQueue queue;
    int posted = 0;
    std::thread([&] { queue.post([&] { ++posted; }); }).join();

    int fired = 0;
    // Adding 100 makes a wrongly fired timer visible: fired could then no longer stay at exactly
    // 1.
    auto cancelled = queue.postAfter(std::chrono::milliseconds(1), [&] { fired += 100; });
    cancelled.cancel();
    queue.postAfter(std::chrono::milliseconds(1), [&] { ++fired; });
    int ticks = 0;
    auto repeating = queue.repeatEvery(std::chrono::milliseconds(1), [&] { ++ticks; });

    EXPECT_TRUE(test::runQtLoopUntil([&] { return posted == 1 && fired == 1 && ticks >= 2; }));
    repeating.cancel();
    // No tick can slip in between cancel and this copy, because callbacks need the loop to run.
    int after = ticks;
    test::runQtLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks, after);
    EXPECT_EQ(fired, 1);
}

}  // namespace bellwick

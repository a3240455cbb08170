/*
 * Covers power readings from a folder that is missing and from a battery whose level is not a
 * number, with temporary folders in place of the kernel's.
 */
#include <gtest/gtest.h>

#include "platform/PumpedQueue.h"
#include "platform/linux/power/SysfsPowerSources.h"
#include "support/CapturingLog.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

TEST(SysfsPowerSources, UnreadableFolderGivesNoSnapshotAndOneLogLine) {
    test::TempDir dir;
    test::PumpedQueue queue;
    test::CapturingLog log;
    SysfsPowerSources sources(queue, log, dir / "missing");
    EXPECT_FALSE(sources.snapshot());
    int changes = 0;
    sources.startNotifications([&](PowerChange) { ++changes; });
    // Three slow reread periods pass, and the repeated failures must add neither a change nor a
    // second log line.
    queue.advance(SysfsPowerSources::slowReread * 3);
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(log.snapshot().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(log.snapshot()[0].rfind("Bellwick: ", 0), 0u);
}

TEST(SysfsPowerSources, BatteryWithoutReadableLevelCountsAsFull) {
    test::TempDir dir;
    dir.write("BAT1/type", "Battery\n");
    dir.write("BAT1/status", "Discharging\n");
    // No number can be read from this, so the level expected below is 100.
    dir.write("BAT1/capacity", "n/a\n");
    test::PumpedQueue queue;
    test::CapturingLog log;
    auto snapshot = SysfsPowerSources(queue, log, dir.path()).snapshot();
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>((*snapshot)[0].at("Current Capacity")), 100);
    // No charger in sight: the battery's own status decides.
    EXPECT_EQ(std::get<std::string>((*snapshot)[0].at("Power Source State")), "Battery Power");
}

}  // namespace
}  // namespace bellwick

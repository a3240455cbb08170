/*
 * Lays out folders of battery and charger attributes in a temporary directory, as sysfs has them,
 * and checks the reading SysfsPowerSources takes from them. One test leaves the folder out to see
 * a failed read, which gives no snapshot at all; a folder that can be read gives a snapshot even
 * when it holds no battery. The table test writes each case's supplies to disk and compares the
 * whole battery reading, so power source, level and state are checked together.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
    // Covers three slow reread intervals, so a source that logged each failed attempt, or took the
    // missing folder for a change, would show in the counts below.
    queue.advance(SysfsPowerSources::slowReread * 3);
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(log.snapshot().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(log.snapshot()[0].rfind("Bellwick: ", 0), 0u);
}

TEST(SysfsPowerSources, BatteryWithoutReadableLevelCountsAsFull) {
    test::TempDir dir;
    dir.write("BAT1/type", "Battery\n");
    dir.write("BAT1/status", "Discharging\n");
    dir.write("BAT1/capacity", "n/a\n");
    test::PumpedQueue queue;
    test::CapturingLog log;
    auto snapshot = SysfsPowerSources(queue, log, dir.path()).snapshot();
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(snapshot->battery);
    EXPECT_EQ(snapshot->battery->percent, 100);
    // No charger in sight: the battery's own status decides.
    EXPECT_FALSE(snapshot->battery->onAc);
}

struct SupplyCase {
    const char* name;
    // Each supply as folder, then attribute and value pairs.
    std::vector<std::vector<std::string>> supplies;
    std::optional<PowerReading> expected;
};

TEST(SysfsPowerSources, TheReadingOfTheMachinesOwnBattery) {
    using S = BatteryState;
    // The readings give external power, percent and state in that order. In the first case BAT1 is
    // written before BAT0, yet 42 percent is expected: the name decides, not the order of writing.
    const SupplyCase cases[] = {
        {"the first battery by name speaks for the machine",
         {{"BAT1", "type", "Battery", "capacity", "7", "status", "Discharging"},
          {"BAT0", "type", "Battery", "capacity", "42", "status", "Charging"},
          {"AC", "type", "Mains", "online", "1"}},
         PowerReading{true, 42, S::charging}},
        {"a UPS is not the machine's battery",
         {{"ups", "type", "UPS", "capacity", "5", "status", "Discharging"}},
         std::nullopt},
        {"an absent battery is none",
         {{"BAT0", "type", "Battery", "present", "0", "capacity", "50"}},
         std::nullopt},
        {"a missing level counts as full",
         {{"BAT0", "type", "Battery", "status", "Full"}},
         PowerReading{true, 100, S::full}},
        {"a level above the range is kept",
         {{"BAT0", "type", "Battery", "capacity", "250"}},
         PowerReading{false, 250, S::unknown}},
        {"a negative level is kept",
         {{"BAT0", "type", "Battery", "capacity", "-3"}},
         PowerReading{false, -3, S::unknown}},
        {"without a charger, not charging is on external power",
         {{"BAT0", "type", "Battery", "capacity", "80", "status", "Not charging"}},
         PowerReading{true, 80, S::notCharging}},
        {"with a charger, the charger decides",
         {{"usb", "type", "USB", "online", "0"},
          {"BAT0", "type", "Battery", "capacity", "60", "status", "Charging"}},
         PowerReading{false, 60, S::charging}},
        {"an unknown status",
         {{"BAT0", "type", "Battery", "capacity", "60", "status", "Weird"}},
         PowerReading{false, 60, S::unknown}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // Index 0 is the folder and the pairs start at 1: the seven strings of BAT1 in the first
        // case write type, capacity and status from 1, 3 and 5.
        for (const auto& supply : c.supplies)
            for (std::size_t i = 1; i + 1 < supply.size(); i += 2)
                dir.write(supply[0] + "/" + supply[i], supply[i + 1] + "\n");
        test::PumpedQueue queue;
        test::CapturingLog log;
        auto snapshot = SysfsPowerSources(queue, log, dir.path()).snapshot();
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->battery, c.expected);
    }
}

}  // namespace
}  // namespace bellwick

/*
 * Checks how ProcStatCpuTicks turns stat text into per-CPU counters. Most cases write a small file
 * into a temp directory and read it back through perCpu(); the last one reads the default path of
 * the running system. A missing result means no reading at all, so the tests assert on it before
 * they look at an entry.
 */
#include <gtest/gtest.h>

#include "platform/linux/cpu/ProcStatCpuTicks.h"
#include "support/CapturingLog.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

TEST(ProcStatCpuTicks, FoldsKernelColumnsIntoFourCountersPerCpu) {
    test::TempDir dir;
    // user nice system idle iowait irq softirq steal guest guest_nice
    auto path = dir.write("stat",
                          "cpu  999 999 999 999 999 999 999 999 999 999\n"
                          "cpu0 100 20 30 400 50 6 7 8 90 10\n"
                          "cpu1 1 2 3 4\n"
                          "intr 12345 0 0\n"
                          "cpufreq 1 2 3 4\n"
                          "ctxt 6789\n");
    // Two entries are expected from six lines: the "cpu" total and "cpufreq" share the prefix but
    // carry no CPU number.
    auto cpus = ProcStatCpuTicks(path).perCpu();
    ASSERT_TRUE(cpus);
    ASSERT_EQ(cpus->size(), 2u);
    auto& c0 = (*cpus)[0];
    EXPECT_EQ(c0.user, 100u);  // guest time is already counted in user
    EXPECT_EQ(c0.nice, 20u);
    // The irq, softirq and steal columns count as system time: 30 + 6 + 7 + 8 = 51.
    EXPECT_EQ(c0.system, 30u + 6 + 7 + 8);
    EXPECT_EQ(c0.idle, 400u + 50);
    auto& c1 = (*cpus)[1];  // an old kernel's four columns
    EXPECT_EQ(c1.user, 1u);
    EXPECT_EQ(c1.nice, 2u);
    EXPECT_EQ(c1.system, 3u);
    EXPECT_EQ(c1.idle, 4u);
}

TEST(ProcStatCpuTicks, CountersBeyondThirtyTwoBitsSurvive) {
    test::TempDir dir;
    // 8589934592 is 2^33, and idle is 2^32 plus 1 of iowait, so a 32-bit counter would drop the
    // high part of both.
    auto path = dir.write("stat", "cpu0 8589934592 0 0 4294967296 1 0 0 0\n");
    auto cpus = ProcStatCpuTicks(path).perCpu();
    ASSERT_TRUE(cpus);
    EXPECT_EQ((*cpus)[0].user, 8589934592u);
    EXPECT_EQ((*cpus)[0].idle, 4294967297u);
}

TEST(ProcStatCpuTicks, NoReadingWithoutFileOrCpuLinesAndOneLogLine) {
    test::TempDir dir;
    // The total line alone does not make a reading.
    EXPECT_FALSE(ProcStatCpuTicks(dir.write("stat", "cpu  1 2 3 4\nintr 5\n")).perCpu());
    test::CapturingLog log;
    ProcStatCpuTicks missing(dir / "missing", &log);
    EXPECT_FALSE(missing.perCpu());
    EXPECT_FALSE(missing.perCpu());
    // Two failed reads on the same object leave one line, so a monitor that keeps polling does not
    // flood the log.
    ASSERT_EQ(log.snapshot().size(), 1u);
    EXPECT_EQ(log.snapshot()[0].rfind("Bellwick: ", 0), 0u);
}

TEST(ProcStatCpuTicks, ReadsTheRealFile) {
    auto cpus = ProcStatCpuTicks().perCpu();
    ASSERT_TRUE(cpus);
    EXPECT_FALSE(cpus->empty());
}

}  // namespace
}  // namespace bellwick

/*
 * Tests CPUMonitor with tick counters and a queue whose time moves only when a test advances it.
 * Each tick compares the counters with the totals of the previous sample, giving a usage in
 * percent. Usage above the threshold starts or continues a high run, and a run that is old enough
 * requests one cpu_throttle sound. Tables cover episodes and uneven timers; further tests cover
 * start and stop, settings read at each tick, and sampleUsage() with failed, backward or huge
 * counters.
 */
#include "monitors/CPUMonitor.h"

#include <optional>
#include <string>
#include <vector>

#include "FakeCpuTicks.h"
#include "MonitorFixture.h"

namespace bellwick::test {
namespace {

class CPUMonitorTest : public MonitorFixture {
  protected:
    CPUMonitorTest() { store.cpuThresholdPercent.set(90.0); }

    // One timer tick after the CPUs ran at `busy` percent (none: the read fails).
    void tickAfter(std::optional<double> busy) {
        // The counters move on even when the read fails, so the next good sample covers the failed
        // interval as well.
        cpu.failing = !busy;
        cpu.run(busy.value_or(100));
        // Lets the timer started by start() fire once; the load has to be in the counters before
        // that.
        queue.advance(CPUMonitor::sampleInterval);
    }

    // Declared before the monitor, which is built with a reference to it and destroyed first.
    FakeCpuTicks cpu;
    CPUMonitor monitor{store, player, cpu, queue, queue};
};

struct Episode {
    std::string name;
    double sustainedSeconds;
    // The load before each tick after the first (which only takes the baseline); none fails.
    std::vector<std::optional<double>> loads;
    std::vector<int> ticksWithSound;  // 1-based, counting the baseline tick
};

class CPUEpisode : public CPUMonitorTest, public ::testing::WithParamInterface<Episode> {};

// The baseline is tick 1. With 30 sustained seconds the high samples at ticks 2 to 5 have ages 0,
// 10, 20 and 30, so the sound comes at tick 5. A load equal to the threshold ends a run: with 20
// seconds, a 90 at tick 4 moves the start to tick 5 and the sound to tick 7.
TEST_P(CPUEpisode, RequestsAtTheExpectedTicks) {
    const auto& episode = GetParam();
    store.cpuSustainedSeconds.set(episode.sustainedSeconds);
    monitor.start();
    tickAfter(100);
    EXPECT_TRUE(player.requests.empty()) << "the first sample reads 0 %";

    std::vector<int> ticks;
    for (std::size_t i = 0; i < episode.loads.size(); ++i) {
        const auto before = player.requests.size();
        tickAfter(episode.loads[i]);
        // Index 0 is the second tick, because the baseline took the first.
        if (player.requests.size() != before) ticks.push_back(static_cast<int>(i) + 2);
        ASSERT_LE(player.requests.size(), before + 1);
    }
    EXPECT_EQ(ticks, episode.ticksWithSound);
    EXPECT_EQ(player.requests, std::vector(ticks.size(), shuffled("cpu_throttle")));
}

INSTANTIATE_TEST_SUITE_P(
    Episodes, CPUEpisode,
    ::testing::Values(
        Episode{"EqualToTheThresholdIsNotHigh", 0, {90, 90, 90}, {}},
        Episode{"JustAboveTheThresholdIsHigh", 0, {91}, {2}},
        Episode{"SustainedZeroPlaysAtTheFirstHighSample", 0, {95, 95}, {2}},
        Episode{"ThirtySecondsNeedFourHighSamples", 30, {95, 95, 95, 95, 95, 95}, {5}},
        Episode{"OneRequestPerEpisode", 10, {95, 95, 95, 95, 95, 95, 95, 95}, {3}},
        Episode{"InterruptedEpisodeStartsOver", 20, {95, 95, 90, 95, 95, 95}, {7}},
        Episode{"EachEpisodeCanPlay", 10, {95, 95, 10, 95, 95}, {3, 6}},
        Episode{"EndingBeforeItIsOldEnoughPlaysNothing", 30, {95, 95, 95, 50, 95}, {}},
        Episode{"FailedReadEndsTheRun", 10, {95, std::nullopt, 95, 95}, {5}}),
    [](const auto& info) { return info.param.name; });

// Timers fire a little early or late; a run's age must still count whole intervals.
struct JitterCase {
    std::string name;
    // The first gap comes before the first high sample, so the run's age begins with the second
    // one.
    std::vector<double> gaps;  // seconds between ticks, repeated as needed
    double sustainedSeconds;
    int sampleWithSound;  // 1-based, among the high samples
};

std::vector<JitterCase> jitterCases() {
    const std::vector<std::pair<std::string, std::vector<double>>> patterns{
        {"Exact", {10}},
        {"FivePercentEarly", {9.5}},
        {"FivePercentLate", {10.5}},
        {"EarlyThenLate", {9.5, 10.5}},
        {"LateThenEarly", {10.5, 9.5}},
        {"OffTheGridBothWays", {9.5, 11, 9, 11}},
        // A late tick's successor comes early, back on the timer's grid.
        {"LateThenBackOnTheGrid", {16, 4}},
    };
    std::vector<JitterCase> out;
    // Three durations for each pattern. With samples at nominal ages 0, 10 and 20, 15 seconds are
    // reached only at the third. The cast keeps the decimal point of std::to_string(double) out of
    // the test name, where it is not allowed.
    for (const auto& [name, gaps] : patterns)
        for (auto [sustained, sample] : {std::pair{10.0, 2}, {30.0, 4}, {15.0, 3}})
            out.push_back({name + "_" + std::to_string(static_cast<int>(sustained)) + "s", gaps,
                           sustained, sample});
    return out;
}

class CPUJitter : public CPUMonitorTest, public ::testing::WithParamInterface<JitterCase> {};

// In the pattern 16, 4 the second high sample comes only 4 seconds after the first, yet it must
// count as one whole interval and play for a duration of 10. Comparing plain clock differences
// would fail here, and also at 9.5.
TEST_P(CPUJitter, SoundAtTheFirstHighSampleOldEnough) {
    const auto& c = GetParam();
    store.cpuSustainedSeconds.set(c.sustainedSeconds);
    // Ticks are called directly, without start(), so no timer adds samples of its own between the
    // uneven gaps.
    monitor.tick();  // the baseline
    std::vector<int> samplesWithSound;
    // Six samples go past the latest expected sound, at the fourth, and so also show that the run
    // plays only once.
    for (std::size_t sample = 1; sample <= 6; ++sample) {
        cpu.run(100);
        queue.advanceSeconds(c.gaps[(sample - 1) % c.gaps.size()]);
        const auto before = player.requests.size();
        monitor.tick();
        if (player.requests.size() != before) samplesWithSound.push_back(static_cast<int>(sample));
    }
    EXPECT_EQ(samplesWithSound, std::vector<int>{c.sampleWithSound});
}

INSTANTIATE_TEST_SUITE_P(Ticks, CPUJitter, ::testing::ValuesIn(jitterCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(CPUMonitorTest, SamplesOnAPreciseTimer) {
    monitor.start();
    EXPECT_EQ(queue.preciseTimers(), 1u);
}

// start() itself reads nothing; the first read comes after one full interval, the next ones every
// 10 seconds.
TEST_F(CPUMonitorTest, FirstTickIsTenSecondsAfterStart) {
    monitor.start();
    queue.advance(seconds(9.999));
    EXPECT_EQ(cpu.reads, 0);
    queue.advance(seconds(0.001));
    EXPECT_EQ(cpu.reads, 1);
    queue.advance(seconds(20));
    EXPECT_EQ(cpu.reads, 3);
}

TEST_F(CPUMonitorTest, StopEndsSampling) {
    monitor.start();
    queue.advance(seconds(10));
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    queue.advance(seconds(60));
    EXPECT_EQ(cpu.reads, 1);
}

// A tick while switched off must clear the run but leave the counters unread, so the previous
// totals stay those of the last sample taken while on.
TEST_F(CPUMonitorTest, SwitchedOffItResetsTheRunAndSkipsSampling) {
    store.cpuSustainedSeconds.set(10);
    monitor.start();
    tickAfter(0);
    tickAfter(95);
    ASSERT_TRUE(monitor.highCPUSince());
    const auto totalsWhileOn = monitor.previousTicks();

    store.cpuEnabled.set(false);
    tickAfter(95);
    tickAfter(95);
    EXPECT_FALSE(monitor.highCPUSince());
    EXPECT_FALSE(monitor.hasTriggered());
    EXPECT_EQ(monitor.previousTicks(), totalsWhileOn) << "nothing is sampled while off";
    EXPECT_EQ(cpu.reads, 2);

    // The first sample back covers the whole time since the last one: 95, 95 and 0 → 63 %.
    store.cpuEnabled.set(true);
    // The usage of 63 % would not pass the usual 90; with a threshold of 60 and no sustained time,
    // this one sample is enough to play.
    store.cpuThresholdPercent.set(60);
    store.cpuSustainedSeconds.set(0);
    tickAfter(0);
    EXPECT_EQ(player.requests, std::vector{shuffled("cpu_throttle")});
}

// Without the reset while off, the load would still belong to the episode that has already played,
// and the second request would not come.
TEST_F(CPUMonitorTest, SwitchingOffAfterASoundRearms) {
    store.cpuSustainedSeconds.set(0);
    monitor.start();
    tickAfter(0);
    tickAfter(95);
    store.cpuEnabled.set(false);
    tickAfter(95);
    store.cpuEnabled.set(true);
    tickAfter(95);
    EXPECT_EQ(player.requests, std::vector(2, shuffled("cpu_throttle")));
}

TEST_F(CPUMonitorTest, SettingsAreReadAtEachTick) {
    store.cpuSustainedSeconds.set(0);
    store.cpuSoundMode.set(SoundSelectionMode::single);
    store.cpuSoundPaths.set({});
    monitor.start();
    tickAfter(0);
    tickAfter(95);
    // At 99 the load of 95 no longer counts as high, which ends the episode; lowering the
    // threshold to 50 then starts a new one that may play, with the paths set by then.
    store.cpuThresholdPercent.set(99);
    tickAfter(95);
    store.cpuThresholdPercent.set(50);
    store.cpuSoundPaths.set({"/sounds/one.wav", "/sounds/two.wav"});
    tickAfter(95);
    EXPECT_EQ(player.requests,
              (std::vector<SoundRequest>{{"single", "CPU", "cpu_throttle", {}},
                                         {"single", "CPU", "cpu_throttle", {"/sounds/one.wav"}}}));
}

class SampleUsage : public CPUMonitorTest {};

// The busy share is 10 + 10 + 20 = 40 of 200 ticks over both CPUs, hence 20 %. The stored totals
// hold nice within user: 20, 20 and 160.
TEST_F(SampleUsage, SumsEveryCpuWithNiceAsUserTime) {
    EXPECT_EQ(monitor.sampleUsage(), 0) << "no previous sample";
    cpu.counters[0].user += 10;
    cpu.counters[0].nice += 10;
    cpu.counters[0].system += 20;
    cpu.counters[0].idle += 60;
    cpu.counters[1].idle += 100;
    EXPECT_DOUBLE_EQ(monitor.sampleUsage(), 20.0);
    EXPECT_EQ(monitor.previousTicks(), (CpuTotals{20, 20, 160}));
}

TEST_F(SampleUsage, IdleOrUnchangedCountersReadZero) {
    monitor.sampleUsage();
    cpu.run(0);
    EXPECT_EQ(monitor.sampleUsage(), 0);
    // Unchanged counters give a total difference of zero, which must read as 0 % and not be
    // divided by.
    EXPECT_EQ(monitor.sampleUsage(), 0) << "no tick in between";
}

TEST_F(SampleUsage, AFailedReadKeepsThePreviousTotals) {
    cpu.run(50);
    monitor.sampleUsage();
    const auto before = monitor.previousTicks();
    // A read without a value and a read with an empty list both count as failed; storing zero
    // totals for the latter would spoil the next difference.
    for (bool emptyList : {false, true}) {
        if (emptyList)
            cpu.counters.clear();
        else
            cpu.failing = true;
        EXPECT_EQ(monitor.sampleUsage(), 0);
        EXPECT_EQ(monitor.previousTicks(), before);
        cpu.failing = false;
    }
    // Busy ticks go from 100 to 400 and idle ticks from 100 to 200 since the last good sample: 300
    // of 400 is 75 %.
    cpu.counters = std::vector<CpuTickCounters>(2, {200, 0, 100, 0});
    EXPECT_DOUBLE_EQ(monitor.sampleUsage(), 75.0) << "the next sample spans both intervals";
}

// One falling total is enough to reject the sample. In the first round user goes from 2000 to 3 +
// 1100 = 1103, although the second CPU moved forward. The new totals must still be stored, or
// later samples would go on being compared with the old, higher ones.
TEST_F(SampleUsage, CountersGoingBackwardsReadZeroAndOnlyRefreshTheTotals) {
    cpu.counters = std::vector<CpuTickCounters>(2, {1000, 500, 4000, 0});
    monitor.sampleUsage();
    for (auto field : {&CpuTickCounters::user, &CpuTickCounters::system, &CpuTickCounters::idle}) {
        cpu.run(100);
        cpu.counters[0].*field = 3;  // wrapped
        EXPECT_EQ(monitor.sampleUsage(), 0);
        auto expected = CpuTotals{};
        for (const auto& c : cpu.counters) {
            expected.user += c.user + c.nice;
            expected.system += c.system;
            expected.idle += c.idle;
        }
        EXPECT_EQ(monitor.previousTicks(), expected);
        cpu.run(100);
        EXPECT_DOUBLE_EQ(monitor.sampleUsage(), 100.0) << "measured from the refreshed totals";
    }
}

// User plus nice over four CPUs is already 2^63, and adding system and idle would reach 2^64, past
// the 64-bit range. Differences must also be taken as integers: near 2^62 doubles are 1024 apart,
// and the 400 system ticks would be lost. The result is 400 of 1600, 25 %.
TEST_F(SampleUsage, LargeCountersDoNotOverflow) {
    const std::uint64_t huge = std::uint64_t{1} << 60;
    cpu.counters = std::vector<CpuTickCounters>(4, {huge, huge, huge, huge});
    monitor.sampleUsage();
    for (auto& c : cpu.counters) c.idle += 300;
    for (auto& c : cpu.counters) c.system += 100;
    EXPECT_DOUBLE_EQ(monitor.sampleUsage(), 25.0);
}

}  // namespace
}  // namespace bellwick::test

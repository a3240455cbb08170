// The CPU monitor as it runs in the application: the Qt event loop's timer, the steady clock
// and /proc/stat parsing, here of a fake file whose load a script sets before each sample.
#include <gtest/gtest.h>

#include <chrono>

#include "ScriptedProcStat.h"
#include "monitors/CPUMonitor.h"
#include "platform/MonitorSettings.h"
#include "platform/linux/session/QtMainQueue.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

using namespace std::chrono_literals;

TEST(CPUMonitorOnQtTimer, EveryEpisodeSpeaksAtItsSecondHighSample) {
    test::ensureQtApplication();
    test::TempDir dir;
    // Short ticks keep the test quick; the sustained time is one of them, so the sound is due
    // at an episode's second high sample, which a tick a hair early used to miss.
    constexpr auto interval = 300ms;
    constexpr int episodes = 3;
    std::vector<double> loads{0};  // the first sample only takes the baseline
    for (int e = 0; e < episodes; ++e) loads.insert(loads.end(), {100, 100, 100, 0});
    test::ScriptedProcStat stat(dir / "stat", loads);
    test::MonitorSettings settings;
    settings.store.cpuSustainedSeconds.set(std::chrono::duration<double>(interval).count());
    test::TimedSoundRequests requests;
    QtMainQueue queue;
    SystemClock clock;
    CPUMonitor monitor(settings.store, requests, stat, queue, clock, interval);

    monitor.start();
    ASSERT_TRUE(test::runQtLoopUntil([&] { return stat.reads.size() > loads.size(); }, 30s));
    monitor.stop();

    ASSERT_EQ(requests.times.size(), static_cast<std::size_t>(episodes));
    for (int e = 0; e < episodes; ++e) {
        const std::size_t firstHigh = 1 + 4 * static_cast<std::size_t>(e);
        const auto at = requests.times[static_cast<std::size_t>(e)];
        const auto after = std::chrono::duration<double, std::milli>(at - stat.reads[firstHigh]);
        RecordProperty("episode" + std::to_string(e + 1) + "Ms", std::to_string(after.count()));
        EXPECT_EQ(test::readBefore(stat.reads, at), firstHigh + 1)
            << "episode " << e + 1 << ": the request came " << after.count()
            << " ms after its first high sample";
        // Only a sanity bound: the loop may be slow, but not a whole tick early.
        EXPECT_GT(after, interval / 2);
    }
}

}  // namespace
}  // namespace bellwick

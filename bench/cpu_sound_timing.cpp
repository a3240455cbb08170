// When the high-CPU sound comes, as the application runs it: the Qt timer at the real
// sampling interval, the steady clock, the settings' defaults (above 90 % for 10 s). The load
// comes from a fake /proc/stat: each episode is high for two samples, then idle for one.
//
//   bench_cpu_sound_timing [episodes]      (10 by default; about 30 s each)
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "monitors/CPUMonitor.h"
#include "platform/linux/cpu/ScriptedProcStat.h"
#include "platform/linux/files/PosixFiles.h"
#include "platform/linux/session/QtMainQueue.h"
#include "settings/SettingsStore.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"

using namespace bellwick;

int main(int argc, char** argv) {
    int episodes = argc > 1 ? std::atoi(argv[1]) : 10;
    if (episodes <= 0) episodes = 10;

    QCoreApplication app(argc, argv);
    char dirTemplate[] = "/tmp/bellwick-cpu-timing-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    const std::filesystem::path dir = dirTemplate;
    std::vector<double> loads{0};  // the first sample only takes the baseline
    for (int e = 0; e < episodes; ++e) loads.insert(loads.end(), {100, 100, 0});
    test::ScriptedProcStat stat(dir / "stat", loads);

    QtMainQueue queue;
    test::MemoryDefaults defaults;
    PosixFiles files;
    test::FakeLoginItem loginItem;
    test::RecordingAppPresence appPresence;
    SettingsStore store{SettingsPorts{defaults, queue, loginItem, appPresence, files, Resources{}}};
    test::TimedSoundRequests requests;
    SystemClock clock;
    CPUMonitor monitor(store, requests, stat, queue, clock);

    std::printf(
        "high-CPU sound over %d episodes at the defaults (%.0f %%, %.0f s, sampling every "
        "%.0f s); about %d s\n",
        episodes, store.cpuThresholdPercent.get(), store.cpuSustainedSeconds.get(),
        toSeconds(CPUMonitor::sampleInterval),
        static_cast<int>(static_cast<double>(loads.size() + 1) *
                         toSeconds(CPUMonitor::sampleInterval)));
    std::fflush(stdout);
    monitor.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stat.reads.size() > loads.size()) app.quit();
    });
    poll.start(100);
    app.exec();
    monitor.stop();
    std::filesystem::remove_all(dir);

    // Each request belongs to the episode of the sample whose tick made it.
    std::vector<std::vector<double>> delays(static_cast<std::size_t>(episodes));
    for (auto at : requests.times) {
        const std::size_t sample = test::readBefore(stat.reads, at);
        if (sample == 0) continue;
        const std::size_t episode = (sample - 1) / 3;
        if (episode >= delays.size()) continue;
        delays[episode].push_back(
            std::chrono::duration<double>(at - stat.reads[1 + 3 * episode]).count());
    }
    int within = 0;
    double lowest = 1e9, highest = 0;
    for (std::size_t e = 0; e < delays.size(); ++e) {
        if (delays[e].size() != 1) {
            std::printf("  episode %2zu: %zu requests\n", e + 1, delays[e].size());
            continue;
        }
        const double d = delays[e][0];
        lowest = std::min(lowest, d);
        highest = std::max(highest, d);
        // At the second high sample: one interval after the first, give or take the timer's
        // jitter (a first sample that came late is followed by one back on the timer's grid).
        if (d >= 9.5 && d <= 11.0) ++within;
        std::printf("  episode %2zu: request %.3f s after the first high sample\n", e + 1, d);
    }
    std::printf(
        "  %d of %d episodes spoke at their second high sample, 10-11 s after the first less "
        "the timer's jitter (range %.3f-%.3f s); %zu requests in all\n",
        within, episodes, lowest, highest, requests.times.size());
    std::printf("  goal: every episode, 10-11 s after its first high sample\n");
    return within == episodes ? 0 : 1;
}

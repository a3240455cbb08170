#include "monitors/CPUMonitor.h"

#include <algorithm>
#include <cmath>

namespace bellwick {

CPUMonitor::CPUMonitor(SettingsStore& store, SoundRequests& soundPlayer, CpuTicks& ticks,
                       MainQueue& mainQueue, Clock& clock, Duration interval)
    : store_(store),
      soundPlayer_(soundPlayer),
      ticks_(ticks),
      mainQueue_(mainQueue),
      clock_(clock),
      row_(trigger("cpu_throttle")),
      interval_(interval) {}

CPUMonitor::~CPUMonitor() { stop(); }

void CPUMonitor::start() {
    timer_.reset();
    // The handle is cancelled before the monitor goes, so the task never sees it gone.
    // Precise: a coarse timer's ticks may come early enough to look like less than a run.
    timer_ = mainQueue_.repeatPreciselyEvery(interval_, [this] { tick(); });
}

void CPUMonitor::stop() { timer_.reset(); }

double CPUMonitor::sampleUsage() {
    auto perCpu = ticks_.perCpu();
    // No CPUs at all is a failed read: zero totals would look like counters going backwards.
    if (!perCpu || perCpu->empty()) return 0;

    CpuTotals totals;
    for (const auto& cpu : *perCpu) {
        totals.user += cpu.user + cpu.nice;
        totals.system += cpu.system;
        totals.idle += cpu.idle;
    }

    double load = 0;
    if (previousTicks_) {
        const auto& previous = *previousTicks_;
        // A smaller total (a wrapped counter, a CPU gone offline) only refreshes the baseline.
        const bool backwards = totals.user < previous.user || totals.system < previous.system ||
                               totals.idle < previous.idle;
        if (!backwards) {
            const std::uint64_t busy =
                (totals.user - previous.user) + (totals.system - previous.system);
            const std::uint64_t all = busy + (totals.idle - previous.idle);
            if (all != 0) load = static_cast<double>(busy) / static_cast<double>(all) * 100.0;
        }
    }
    previousTicks_ = totals;
    return load;
}

void CPUMonitor::tick() {
    if (!store_.cpuEnabled.get()) {
        highCPUSince_.reset();
        hasTriggered_ = false;
        return;
    }
    const double load = sampleUsage();
    if (load <= store_.cpuThresholdPercent.get()) {
        highCPUSince_.reset();
        hasTriggered_ = false;
        return;
    }
    const TimePoint now = clock_.now();
    if (!highCPUSince_) {
        highCPUSince_ = now;
        highSamplesSince_ = 0;
    } else {
        ++highSamplesSince_;
    }
    const double elapsed = toSeconds(runAge(now));
    if (elapsed >= store_.cpuSustainedSeconds.get() && !hasTriggered_) {
        hasTriggered_ = true;
        playTrigger(soundPlayer_, store_, row_);
    }
}

// A run's age in whole intervals. Ticks come a little early or late, so the time since the
// run began is rounded to intervals; and a late tick's successor may come early, so the run
// is at least as old as the ticks it has seen.
Duration CPUMonitor::runAge(TimePoint now) const {
    if (!highCPUSince_ || interval_ <= Duration::zero()) return Duration::zero();
    const auto measured =
        static_cast<Duration::rep>(std::round(static_cast<double>((now - *highCPUSince_).count()) /
                                              static_cast<double>(interval_.count())));
    return interval_ * std::max<Duration::rep>(measured, highSamplesSince_);
}

}  // namespace bellwick

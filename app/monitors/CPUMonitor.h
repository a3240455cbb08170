#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Clock.h"
#include "platform/CpuTicks.h"
#include "platform/MainQueue.h"
#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"

namespace bellwick {

struct CpuTotals {
    std::uint64_t user = 0;  // user + nice
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    bool operator==(const CpuTotals&) const = default;
};

// The high-CPU sound once the load stays above the threshold long enough; once per episode.
// Main thread only.
class CPUMonitor {
  public:
    static constexpr Duration sampleInterval = std::chrono::seconds(10);

    // The interval is the sampling interval's unless a test or benchmark wants quicker ticks.
    CPUMonitor(SettingsStore& store, SoundRequests& soundPlayer, CpuTicks& ticks,
               MainQueue& mainQueue, Clock& clock, Duration interval = sampleInterval);
    ~CPUMonitor();
    CPUMonitor(const CPUMonitor&) = delete;
    CPUMonitor& operator=(const CPUMonitor&) = delete;

    // Samples every interval, the first time one interval from now.
    void start();
    void stop();
    void tick();
    // Load in percent since the previous successful sample.
    double sampleUsage();

    bool isRunning() const { return static_cast<bool>(timer_); }
    const std::optional<TimePoint>& highCPUSince() const { return highCPUSince_; }
    bool hasTriggered() const { return hasTriggered_; }
    const std::optional<CpuTotals>& previousTicks() const { return previousTicks_; }

  private:
    Duration runAge(TimePoint now) const;

    SettingsStore& store_;
    SoundRequests& soundPlayer_;
    CpuTicks& ticks_;
    MainQueue& mainQueue_;
    Clock& clock_;
    const TriggerRow& row_;
    const Duration interval_;
    TaskHandle timer_;
    std::optional<TimePoint> highCPUSince_;
    int highSamplesSince_ = 0;  // high samples after the one that began the run
    bool hasTriggered_ = false;
    std::optional<CpuTotals> previousTicks_;
};

}  // namespace bellwick

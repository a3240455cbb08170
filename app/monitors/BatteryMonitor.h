#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "platform/PowerSources.h"
#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"

namespace bellwick {

// Charger, fully-charged and threshold sounds from power-source changes. Main thread only.
class BatteryMonitor {
  public:
    BatteryMonitor(SettingsStore& store, SoundRequests& soundPlayer, PowerSources& powerSources);
    ~BatteryMonitor();
    BatteryMonitor(const BatteryMonitor&) = delete;
    BatteryMonitor& operator=(const BatteryMonitor&) = delete;

    // Registers for changes and takes the baseline; does nothing while registered. When the
    // notifications cannot be set up the monitor stays silent.
    void start();
    void stop();
    void handlePowerSourceChange();
    // The readings now come from another source: a new baseline, as at start.
    void handleSourceReplaced();

    bool isRegistered() const { return registered_; }
    bool lastCharging() const { return lastCharging_; }
    const std::set<std::int64_t>& triggeredThresholds() const { return triggeredThresholds_; }
    bool lastFullyChargedTriggered() const { return lastFullyChargedTriggered_; }

  private:
    // None when there is no snapshot or no battery in it.
    std::optional<PowerReading> readBattery();
    bool captureBaseline();
    void play(const TriggerRow& row);
    bool enabled(const TriggerRow& row) const;

    SettingsStore& store_;
    SoundRequests& soundPlayer_;
    PowerSources& powerSources_;
    const TriggerRow& plug_;
    const TriggerRow& unplug_;
    const TriggerRow& fullyCharged_;
    bool registered_ = false;
    bool lastCharging_ = false;
    std::set<std::int64_t> triggeredThresholds_;  // keyed by percentage, not by record
    bool lastFullyChargedTriggered_ = false;
    bool baselinePending_ = false;
    // Callbacks that outlive the monitor find this expired and do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bellwick

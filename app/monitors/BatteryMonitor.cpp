#include "monitors/BatteryMonitor.h"

namespace bellwick {

BatteryMonitor::BatteryMonitor(SettingsStore& store, SoundRequests& soundPlayer,
                               PowerSources& powerSources)
    : store_(store),
      soundPlayer_(soundPlayer),
      powerSources_(powerSources),
      plug_(trigger("charger_plug")),
      unplug_(trigger("charger_unplug")),
      fullyCharged_(trigger("fully_charged")) {}

BatteryMonitor::~BatteryMonitor() {
    stop();
    alive_.reset();
}

void BatteryMonitor::start() {
    if (registered_) return;
    std::weak_ptr<bool> alive = alive_;
    if (!powerSources_.startNotifications([this, alive](PowerChange change) {
            if (!alive.lock()) return;
            if (change == PowerChange::replaced)
                handleSourceReplaced();
            else
                handlePowerSourceChange();
        }))
        return;
    registered_ = true;
    captureBaseline();
}

void BatteryMonitor::stop() {
    if (!registered_) return;
    powerSources_.stopNotifications();
    registered_ = false;
}

std::optional<PowerReading> BatteryMonitor::readBattery() {
    auto snapshot = powerSources_.snapshot();
    if (!snapshot) return std::nullopt;
    return snapshot->battery;
}

// Levels already at or below a threshold at launch are not news.
bool BatteryMonitor::captureBaseline() {
    auto reading = readBattery();
    if (!reading) return false;
    lastCharging_ = reading->onAc;
    for (const auto& threshold : store_.batteryThresholds.get()) {
        if (!threshold.enabled) continue;
        if (threshold.percentage >= reading->percent)
            triggeredThresholds_.insert(threshold.percentage);
        else
            triggeredThresholds_.erase(threshold.percentage);
    }
    lastFullyChargedTriggered_ = reading->percent == 100 && reading->onAc;
    return true;
}

// Another source (a restarted daemon, or the kernel in its place) may describe the same
// battery a little differently: what it shows first is taken as at start, with no sound.
void BatteryMonitor::handleSourceReplaced() { baselinePending_ = !captureBaseline(); }

void BatteryMonitor::handlePowerSourceChange() {
    // A replaced source that had no battery to show yet: its first reading is the baseline.
    if (baselinePending_) {
        baselinePending_ = !captureBaseline();
        return;
    }
    if (!store_.batteryEnabled.get()) return;
    auto reading = readBattery();
    if (!reading) return;
    const bool charging = reading->onAc;
    const std::int64_t capacity = reading->percent;

    if (charging != lastCharging_) {
        if (!charging && enabled(unplug_)) play(unplug_);
        if (charging && enabled(plug_)) play(plug_);
        lastCharging_ = charging;
    }

    if (capacity == 100 && charging) {
        // The latch is set only with a request, so enabling the sound later still plays.
        if (!lastFullyChargedTriggered_ && enabled(fullyCharged_)) {
            play(fullyCharged_);
            lastFullyChargedTriggered_ = true;
        }
    } else if (capacity <= 99) {
        lastFullyChargedTriggered_ = false;
    }

    // A copy: a request may lead to a write of the list.
    const auto thresholds = store_.batteryThresholds.get();
    // A fall past several thresholds at once speaks only the most urgent one: the others'
    // requests would land inside the cooldown, and the least urgent would be the one heard.
    const BatteryThreshold* mostUrgent = nullptr;
    for (const auto& threshold : thresholds) {
        if (!threshold.enabled) continue;
        if (threshold.percentage < capacity) {
            triggeredThresholds_.erase(threshold.percentage);
        } else if (triggeredThresholds_.insert(threshold.percentage).second) {
            if (!mostUrgent || threshold.percentage < mostUrgent->percentage)
                mostUrgent = &threshold;
        }
    }
    if (mostUrgent)
        playTrigger(soundPlayer_, thresholdCategory, mostUrgent->defaultSoundKey(),
                    mostUrgent->customSoundMode, mostUrgent->customSoundPaths);
}

bool BatteryMonitor::enabled(const TriggerRow& row) const { return (store_.*row.ownSwitch).get(); }

void BatteryMonitor::play(const TriggerRow& row) { playTrigger(soundPlayer_, store_, row); }

}  // namespace bellwick

#include "monitors/BatteryMonitor.h"

namespace bellwick {

std::optional<BatteryReading> readInternalBattery(
    const std::optional<std::vector<PowerSourceDescription>>& snapshot) {
    if (!snapshot) return std::nullopt;
    for (const auto& description : *snapshot) {
        auto type = description.find("Type");
        if (type == description.end()) continue;
        const auto* name = std::get_if<std::string>(&type->second);
        if (!name || *name != "InternalBattery") continue;

        BatteryReading reading;
        auto state = description.find("Power Source State");
        if (state != description.end()) {
            const auto* text = std::get_if<std::string>(&state->second);
            reading.charging = text && *text == "AC Power";
        }
        auto capacity = description.find("Current Capacity");
        if (capacity != description.end()) {
            if (const auto* level = std::get_if<std::int64_t>(&capacity->second))
                reading.capacity = *level;
        }
        return reading;
    }
    return std::nullopt;
}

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

// Levels already at or below a threshold at launch are not news.
bool BatteryMonitor::captureBaseline() {
    auto reading = readInternalBattery(powerSources_.snapshot());
    if (!reading) return false;
    lastCharging_ = reading->charging;
    for (const auto& threshold : store_.batteryThresholds.get()) {
        if (!threshold.enabled) continue;
        if (threshold.percentage >= reading->capacity)
            triggeredThresholds_.insert(threshold.percentage);
        else
            triggeredThresholds_.erase(threshold.percentage);
    }
    lastFullyChargedTriggered_ = reading->capacity == 100 && reading->charging;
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
    auto reading = readInternalBattery(powerSources_.snapshot());
    if (!reading) return;
    const bool charging = reading->charging;
    const std::int64_t capacity = reading->capacity;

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

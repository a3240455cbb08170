#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace bellwick {

// What the battery itself reports doing; on external power it may still be idle.
enum class BatteryState { unknown, charging, discharging, full, notCharging };

// The machine's own battery, as the OS reads it.
struct PowerReading {
    bool onAc = false;           // the machine runs on external power
    std::int64_t percent = 100;  // the level as reported, not clamped
    BatteryState state = BatteryState::unknown;
    bool operator==(const PowerReading&) const = default;
};

// One look at the power sources.
struct PowerSnapshot {
    std::optional<PowerReading> battery;  // none on a machine without an internal battery
    bool operator==(const PowerSnapshot&) const = default;
};

// What a notification tells.
enum class PowerChange {
    changed,   // some power source changed
    replaced,  // the readings now come from elsewhere (their daemon restarted, came or went):
               // the next snapshot is a fresh start, not a change
};

class PowerSources {
  public:
    virtual ~PowerSources() = default;
    // None when the OS gives no snapshot at all.
    virtual std::optional<PowerSnapshot> snapshot() = 0;
    // Calls onChange on the main thread whenever any power source changes, or their source is
    // replaced. False when the notifications cannot be set up.
    virtual bool startNotifications(std::function<void(PowerChange)> onChange) = 0;
    virtual void stopNotifications() = 0;
};

}  // namespace bellwick

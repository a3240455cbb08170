/*
 * Keeps a power snapshot and one change callback in memory. A test sets the state through
 * setBattery() or current, which tells nobody, and then calls change() to run the callback that
 * startNotifications() stored.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/PowerSources.h"

namespace bellwick::test {

// Power sources whose snapshot the test sets; change() is the OS telling the monitor.
class FakePowerSources final : public PowerSources {
  public:
    std::optional<PowerSnapshot> snapshot() override { return current; }
    bool startNotifications(std::function<void(PowerChange)> onChange) override {
        ++startCalls;
        // A refused start still counts in startCalls but stores no callback, so change() has
        // nothing new to call.
        if (!startSucceeds) return false;
        onChange_ = std::move(onChange);
        return true;
    }
    void stopNotifications() override {
        ++stopCalls;
        onChange_ = nullptr;
    }

    void setBattery(std::int64_t capacity, bool charging) {
        current = PowerSnapshot{PowerReading{charging, capacity, BatteryState::unknown}};
    }
    bool watching() const { return static_cast<bool>(onChange_); }
    void change(PowerChange what = PowerChange::changed) {
        if (onChange_) onChange_(what);
    }

    std::optional<PowerSnapshot> current;
    bool startSucceeds = true;
    int startCalls = 0;
    int stopCalls = 0;

  private:
    std::function<void(PowerChange)> onChange_;
};

}  // namespace bellwick::test

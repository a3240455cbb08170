#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bellwick {

// One power source as the OS describes it. The keys the battery monitor reads are "Type"
// ("InternalBattery" for the machine's own battery), "Power Source State" ("AC Power" when
// on external power) and "Current Capacity" (percent).
using PowerValue = std::variant<std::string, std::int64_t, double, bool>;
using PowerSourceDescription = std::map<std::string, PowerValue>;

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
    virtual std::optional<std::vector<PowerSourceDescription>> snapshot() = 0;
    // Calls onChange on the main thread whenever any power source changes, or their source is
    // replaced. False when the notifications cannot be set up.
    virtual bool startNotifications(std::function<void(PowerChange)> onChange) = 0;
    virtual void stopNotifications() = 0;
};

}  // namespace bellwick

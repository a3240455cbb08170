#include "settings/BatteryThreshold.h"

// Interim: the JSON form lands with the full store.

namespace bellwick {

std::string BatteryThreshold::defaultSoundKey() const {
    return "battery_" + std::to_string(percentage);
}
std::string encodeBatteryThresholds(const std::vector<BatteryThreshold>&) { return "[]"; }
std::optional<std::vector<BatteryThreshold>> decodeBatteryThresholds(std::string_view) {
    return std::nullopt;
}
std::string encodeBatteryThreshold(const BatteryThreshold&) { return "{}"; }
std::optional<BatteryThreshold> decodeBatteryThreshold(std::string_view) { return std::nullopt; }

}  // namespace bellwick

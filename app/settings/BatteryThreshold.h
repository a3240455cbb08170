#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/SoundSelectionMode.h"
#include "settings/Uuid.h"

namespace bellwick {

struct BatteryThreshold {
    Uuid id = Uuid::random();
    std::int64_t percentage = 0;
    bool enabled = true;
    std::vector<std::string> customSoundPaths;
    SoundSelectionMode customSoundMode = SoundSelectionMode::single;

    bool operator==(const BatteryThreshold&) const = default;

    // "battery_" followed by the percentage.
    std::string defaultSoundKey() const;
};

// The JSON form: compact, keys in the order id, percentage, enabled, customSoundPaths,
// customSoundMode. Decoding an array fails as a whole when any record fails. Encoding throws
// std::invalid_argument when a path is not valid UTF-8 (JSON cannot carry it).
std::string encodeBatteryThresholds(const std::vector<BatteryThreshold>& thresholds);
std::optional<std::vector<BatteryThreshold>> decodeBatteryThresholds(std::string_view json);
std::string encodeBatteryThreshold(const BatteryThreshold& threshold);
std::optional<BatteryThreshold> decodeBatteryThreshold(std::string_view json);

}  // namespace bellwick

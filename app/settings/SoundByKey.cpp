/*
 * Finds the trigger behind a sound key and plays it, looking first in the trigger table and then
 * among the user's battery thresholds. Thresholds need the second search because they live in the
 * store and have no table row.
 */
#include "settings/SoundByKey.h"

#include <algorithm>

#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

constexpr std::string_view batteryPrefix = "battery_";

const TriggerRow* rowOf(std::string_view key) {
    for (const auto& row : triggerTable())
        if (row.defaultSoundKey == key) return &row;
    return nullptr;
}

}  // namespace

bool looksLikeSoundKey(std::string_view key) {
    if (rowOf(key)) return true;
    if (!key.starts_with(batteryPrefix)) return false;
    const std::string_view digits = key.substr(batteryPrefix.size());
    // The form alone is checked, not the range: "battery_20" and "battery_999" pass, "battery_"
    // and "battery_1000" do not.
    return !digits.empty() && digits.size() <= 3 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool playSoundOfKey(SoundRequests& player, const SettingsStore& store, std::string_view key) {
    if (const TriggerRow* row = rowOf(key)) {
        playTrigger(player, store, *row);
        return true;
    }
    for (const auto& threshold : store.batteryThresholds.get()) {
        if (threshold.defaultSoundKey() != key) continue;
        playTrigger(player, thresholdCategory, key, threshold.customSoundMode,
                    threshold.customSoundPaths);
        return true;
    }
    return false;
}

}  // namespace bellwick

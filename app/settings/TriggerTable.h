#pragma once

#include <span>
#include <string_view>

#include "settings/SettingsStore.h"

namespace bellwick {

// One row per trigger with a fixed place in the store; battery thresholds are records instead.
struct TriggerRow {
    std::string_view name;             // "charger plugged in"
    std::string_view defaultSoundKey;  // "charger_plug"
    std::string_view category;         // "Battery"
    Setting<bool> SettingsStore::*groupSwitch;
    Setting<bool> SettingsStore::*ownSwitch;  // null for the CPU trigger
    Setting<SoundSelectionMode> SettingsStore::*mode;
    Setting<PathList> SettingsStore::*paths;
    std::string_view legacyPathKey;  // "chargerPlugSoundPath"; empty when there never was one
};

// In the store's order: charger plugged in, charger unplugged, fully charged, CPU, Wi-Fi
// connected, disconnected, latency spike, USB plugged in, unplugged, then each agent's needs you
// and done in the agent table's order.
std::span<const TriggerRow> triggerTable();

// The row of a default sound key; the key must be one of the table's.
const TriggerRow& trigger(std::string_view defaultSoundKey);

inline constexpr std::string_view thresholdCategory = "Battery";

}  // namespace bellwick

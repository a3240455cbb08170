/*
 * Joins the fixed machine triggers and the agents' event triggers into one table that loading,
 * migration, reset and lookup by key all walk. Rows hold pointers to members of SettingsStore, not
 * values, so one table serves any store: a caller applies a row to its own store with "->*". The
 * table is built on first use and does not change afterwards.
 */
#include "settings/TriggerTable.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "agents/AgentTable.h"

namespace bellwick {
namespace {

using S = SettingsStore;

// Fields are filled by position, so each row must keep the order of TriggerRow. The null in the
// CPU row means that trigger has no switch of its own, and code that uses ownSwitch has to test
// for it.
constexpr std::array<TriggerRow, 9> systemRows{{
    {"charger plugged in", "charger_plug", "Battery", &S::batteryEnabled,
     &S::chargerPlugSoundEnabled, &S::chargerPlugSoundMode, &S::chargerPlugSoundPaths,
     "chargerPlugSoundPath"},
    {"charger unplugged", "charger_unplug", "Battery", &S::batteryEnabled,
     &S::chargerUnplugSoundEnabled, &S::chargerUnplugSoundMode, &S::chargerUnplugSoundPaths,
     "chargerUnplugSoundPath"},
    {"battery fully charged", "fully_charged", "Battery", &S::batteryEnabled,
     &S::fullyChargedSoundEnabled, &S::fullyChargedSoundMode, &S::fullyChargedSoundPaths,
     "fullyChargedSoundPath"},
    {"sustained high CPU load", "cpu_throttle", "CPU", &S::cpuEnabled, nullptr, &S::cpuSoundMode,
     &S::cpuSoundPaths, "cpuSoundPath"},
    {"Wi-Fi connected", "wifi_connect", "WiFi", &S::wifiEnabled, &S::wifiConnectSoundEnabled,
     &S::wifiConnectSoundMode, &S::wifiConnectSoundPaths, "wifiConnectSoundPath"},
    {"Wi-Fi disconnected", "wifi_drop", "WiFi", &S::wifiEnabled, &S::wifiDisconnectSoundEnabled,
     &S::wifiDisconnectSoundMode, &S::wifiDisconnectSoundPaths, "wifiDisconnectSoundPath"},
    {"Wi-Fi latency spike", "wifi_spike", "WiFi", &S::wifiEnabled, &S::wifiLatencySoundEnabled,
     &S::wifiLatencySoundMode, &S::wifiLatencySoundPaths, "wifiLatencySoundPath"},
    {"USB device plugged in", "usb_plug", "USB", &S::usbEnabled, &S::usbPlugSoundEnabled,
     &S::usbPlugSoundMode, &S::usbPlugSoundPaths, "usbPlugSoundPath"},
    {"USB device unplugged", "usb_unplug", "USB", &S::usbEnabled, &S::usbUnplugSoundEnabled,
     &S::usbUnplugSoundMode, &S::usbUnplugSoundPaths, "usbUnplugSoundPath"},
}};

// The agents' triggers are their events, in the agent table's order.
std::vector<TriggerRow> allRows() {
    std::vector<TriggerRow> rows(systemRows.begin(), systemRows.end());
    for (const auto& agent : agentTable())
        for (const auto& event : agent.events) rows.push_back(event.trigger);
    return rows;
}

}  // namespace

std::span<const TriggerRow> triggerTable() {
    // Built once, on the first call, and kept until the program ends, so the span and references
    // or pointers to its rows stay valid for callers to hold.
    static const std::vector<TriggerRow> rows = allRows();
    return rows;
}

// For keys that must exist: an unknown one throws, so a mistyped key shows up at once. The first
// row with the key wins.
const TriggerRow& trigger(std::string_view defaultSoundKey) {
    for (const auto& row : triggerTable())
        if (row.defaultSoundKey == defaultSoundKey) return row;
    throw std::invalid_argument("no trigger with default sound key " +
                                std::string(defaultSoundKey));
}

}  // namespace bellwick

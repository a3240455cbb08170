// The reset to defaults and the default thresholds.

#include <array>

#include "agents/AgentTable.h"
#include "settings/SettingsStore.h"
#include "settings/StoreFields.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

// Battery levels in percent; defaultThresholds() builds one enabled threshold for each and keeps
// this order.
constexpr std::array<std::int64_t, 5> defaultPercentages{50, 20, 10, 5, 1};

// A participant that is missing, or throws, has not removed anything.
bool succeeded(const std::function<bool()>& step) {
    if (!step) return false;
    try {
        return step();
    } catch (...) {
        return false;
    }
}

}  // namespace

std::vector<BatteryThreshold> SettingsStore::defaultThresholds() const {
    std::vector<BatteryThreshold> out;
    for (auto percentage : defaultPercentages) {
        BatteryThreshold t;
        // Set before defaultSoundKey() is asked below, since a threshold's key carries its level,
        // as in "battery_20".
        t.percentage = percentage;
        t.enabled = true;
        t.customSoundPaths = defaultSoundPaths(files_, resources_, t.defaultSoundKey());
        t.customSoundMode = SoundSelectionMode::shuffle;
        out.push_back(std::move(t));
    }
    return out;
}

void SettingsStore::resetToDefaults() {
    // Every trigger of one group: own switch on, default sounds, shuffle.
    auto resetGroup = [this](Setting<bool> SettingsStore::*group) {
        for (const auto& row : triggerTable()) {
            // Groups are told apart by comparing member pointers, so passing
            // &SettingsStore::wifiEnabled reaches the three Wi-Fi rows and no others.
            if (row.groupSwitch != group) continue;
            if (row.ownSwitch) this->*row.ownSwitch = true;
            this->*row.paths = defaultSoundPaths(files_, resources_, row.defaultSoundKey);
            this->*row.mode = SoundSelectionMode::shuffle;
        }
    };

    // Runs ahead of every default sound lookup below, and is skipped when no such step was
    // supplied.
    if (resetParticipants_.resetLibrary) resetParticipants_.resetLibrary();

    globalMute = false;
    globalVolume = 0.7;
    cooldownSeconds = 1.0;
    showInDock = false;
    launchAtLogin = true;
    quietInDoNotDisturb = true;
    doNotDisturbExceptNeedsYou = false;
    quietHoursEnabled = false;
    // Minutes after midnight: 22 * 60 is 1320 for 22:00 and 7 * 60 is 420 for 07:00, so the
    // default quiet span runs across midnight.
    quietHoursFrom = 22 * 60.0;
    quietHoursTo = 7 * 60.0;
    quietHoursExceptNeedsYou = false;
    mutedUntil = 0.0;
    quietWhileAgentInFront = false;

    batteryEnabled = true;
    resetGroup(&SettingsStore::batteryEnabled);
    batteryThresholds = defaultThresholds();

    cpuEnabled = true;
    cpuThresholdPercent = 90.0;
    cpuSustainedSeconds = 10.0;
    resetGroup(&SettingsStore::cpuEnabled);

    wifiEnabled = true;
    resetGroup(&SettingsStore::wifiEnabled);
    wifiLatencyThresholdMs = 200.0;
    wifiPingIntervalSeconds = 10.0;

    usbEnabled = true;
    resetGroup(&SettingsStore::usbEnabled);

    // An agent's switch goes off only once its hooks are really gone; after a failed removal it
    // keeps its value, so it still matches what is installed.
    for (const auto& removal : resetParticipants_.uninstallAgentHooks)
        if (removal.agentSwitch && succeeded(removal.uninstall)) this->*removal.agentSwitch = false;
    // The agents' sounds and modes are reset whether or not their hooks could be removed.
    for (const auto& agent : agentTable()) resetGroup(agent.agentSwitch);
    agentsSwitchedOffFromTray = {};
    sayProjectName = false;
    remindWhenAgentWaits = true;
    showAgentNotifications = false;

    // Last, so that the save takes in every value assigned above.
    saveNow();
}

}  // namespace bellwick

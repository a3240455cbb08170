#pragma once

#include <array>
#include <vector>

#include "agents/AgentTable.h"

#include "settings/SettingsStore.h"

namespace bellwick::storefields {

using S = SettingsStore;

// The persisted switches outside the trigger table, in the store's order; the agents' follow
// them in the agent table's order. Their initial values in SettingsStore are the defaults.
inline constexpr std::array<Setting<bool> S::*, 9> flags{
    &S::globalMute,     &S::showInDock,           &S::batteryEnabled,
    &S::cpuEnabled,     &S::wifiEnabled,          &S::usbEnabled,
    &S::sayProjectName, &S::remindWhenAgentWaits, &S::showAgentNotifications};

// The flags above, then every agent's switch.
inline std::vector<Setting<bool> S::*> switches() {
    std::vector<Setting<bool> S::*> all(flags.begin(), flags.end());
    for (const auto& agent : agentTable()) all.push_back(agent.agentSwitch);
    return all;
}

// Whether a switch is an agent's.
inline bool isAgentSwitch(Setting<bool> S::*flag) {
    for (const auto& agent : agentTable())
        if (agent.agentSwitch == flag) return true;
    return false;
}

inline constexpr std::array<Setting<double> S::*, 6> numbers{
    &S::globalVolume,        &S::cooldownSeconds,        &S::cpuThresholdPercent,
    &S::cpuSustainedSeconds, &S::wifiLatencyThresholdMs, &S::wifiPingIntervalSeconds};

// The quiet settings' switches and numbers, in the store's order.
inline constexpr std::array<Setting<bool> S::*, 5> quietFlags{
    &S::quietInDoNotDisturb, &S::doNotDisturbExceptNeedsYou, &S::quietHoursEnabled,
    &S::quietHoursExceptNeedsYou, &S::quietWhileAgentInFront};
inline constexpr std::array<Setting<double> S::*, 3> quietNumbers{&S::quietHoursFrom,
                                                                  &S::quietHoursTo, &S::mutedUntil};

inline constexpr std::string_view launchAtLoginConfiguredKey = "launchAtLoginConfigured";
inline constexpr std::string_view migrationKey = "didMigrateCheekyIrishMan";

}  // namespace bellwick::storefields

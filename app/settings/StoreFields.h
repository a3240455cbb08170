#pragma once

#include <array>

#include "settings/SettingsStore.h"

namespace bellwick::storefields {

using S = SettingsStore;

// The persisted switches and numbers outside the trigger table, in the store's order. Their
// initial values in SettingsStore are the defaults.
inline constexpr std::array<Setting<bool> S::*, 12> flags{
    &S::globalMute,         &S::showInDock,          &S::batteryEnabled,
    &S::cpuEnabled,         &S::wifiEnabled,         &S::usbEnabled,
    &S::claudeAgentEnabled, &S::codexAgentEnabled,   &S::geminiAgentEnabled,
    &S::qwenAgentEnabled,   &S::copilotAgentEnabled, &S::opencodeAgentEnabled};

// Every agent's switch, Claude Code and Codex first.
inline constexpr std::array<Setting<bool> S::*, 6> agentSwitches{
    &S::claudeAgentEnabled, &S::codexAgentEnabled,   &S::geminiAgentEnabled,
    &S::qwenAgentEnabled,   &S::copilotAgentEnabled, &S::opencodeAgentEnabled};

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

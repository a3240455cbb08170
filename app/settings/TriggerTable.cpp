/*
 * Ties each trigger's default sound key to the settings that govern it, using pointers to members
 * of SettingsStore instead of values. One static table therefore serves whichever store object a
 * caller holds: the caller picks a row, by iterating triggerTable() or by key through trigger(),
 * then applies its pointers to that store. The rows are constant and shared by both functions, so
 * they need no setting up, locking or freeing.
 */
#include "settings/TriggerTable.h"

#include <array>
#include <stdexcept>
#include <string>

namespace bellwick {
namespace {

using S = SettingsStore;

// Row order is part of the contract in the header, so a new trigger goes where that order puts it
// and the header's list changes with it. The size is spelled out: an extra row fails to compile
// until 21 is raised, but a missing one leaves a value-initialised row at the end with empty names
// and null member pointers. For a store s, the cpu_throttle row gives s.*row.mode as
// s.cpuSoundMode, while its null ownSwitch must be tested before use.
const std::array<TriggerRow, 21> rows{{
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
    {"Claude Code needs the user", "claude_needs_you", "Claude", &S::claudeAgentEnabled,
     &S::claudeNeedsYouSoundEnabled, &S::claudeNeedsYouSoundMode, &S::claudeNeedsYouSoundPaths,
     "claudeNeedsYouSoundPath"},
    {"Claude Code finished", "claude_done", "Claude", &S::claudeAgentEnabled,
     &S::claudeDoneSoundEnabled, &S::claudeDoneSoundMode, &S::claudeDoneSoundPaths,
     "claudeDoneSoundPath"},
    {"Codex needs the user", "codex_needs_you", "Codex", &S::codexAgentEnabled,
     &S::codexNeedsYouSoundEnabled, &S::codexNeedsYouSoundMode, &S::codexNeedsYouSoundPaths,
     "codexNeedsYouSoundPath"},
    {"Codex finished", "codex_done", "Codex", &S::codexAgentEnabled, &S::codexDoneSoundEnabled,
     &S::codexDoneSoundMode, &S::codexDoneSoundPaths, "codexDoneSoundPath"},
    // Agents that never had a single-path key.
    {"Gemini CLI needs the user", "gemini_needs_you", "Gemini", &S::geminiAgentEnabled,
     &S::geminiNeedsYouSoundEnabled, &S::geminiNeedsYouSoundMode, &S::geminiNeedsYouSoundPaths, ""},
    {"Gemini CLI finished", "gemini_done", "Gemini", &S::geminiAgentEnabled,
     &S::geminiDoneSoundEnabled, &S::geminiDoneSoundMode, &S::geminiDoneSoundPaths, ""},
    {"Qwen Code needs the user", "qwen_needs_you", "Qwen", &S::qwenAgentEnabled,
     &S::qwenNeedsYouSoundEnabled, &S::qwenNeedsYouSoundMode, &S::qwenNeedsYouSoundPaths, ""},
    {"Qwen Code finished", "qwen_done", "Qwen", &S::qwenAgentEnabled, &S::qwenDoneSoundEnabled,
     &S::qwenDoneSoundMode, &S::qwenDoneSoundPaths, ""},
    {"GitHub Copilot CLI needs the user", "copilot_needs_you", "Copilot", &S::copilotAgentEnabled,
     &S::copilotNeedsYouSoundEnabled, &S::copilotNeedsYouSoundMode, &S::copilotNeedsYouSoundPaths,
     ""},
    {"GitHub Copilot CLI finished", "copilot_done", "Copilot", &S::copilotAgentEnabled,
     &S::copilotDoneSoundEnabled, &S::copilotDoneSoundMode, &S::copilotDoneSoundPaths, ""},
    {"OpenCode needs the user", "opencode_needs_you", "OpenCode", &S::opencodeAgentEnabled,
     &S::opencodeNeedsYouSoundEnabled, &S::opencodeNeedsYouSoundMode,
     &S::opencodeNeedsYouSoundPaths, ""},
    {"OpenCode finished", "opencode_done", "OpenCode", &S::opencodeAgentEnabled,
     &S::opencodeDoneSoundEnabled, &S::opencodeDoneSoundMode, &S::opencodeDoneSoundPaths, ""},
}};

}  // namespace

// The span points into static storage, so it stays valid until the program ends and no rows are
// copied.
std::span<const TriggerRow> triggerTable() { return rows; }

// Scans from the top, so default sound keys must be unique: a second row with the same key would
// never be reached. The match is exact and case-sensitive. For example, "usb_plug" passes seven
// rows and returns the eighth, whose legacy key is "usbPlugSoundPath".
const TriggerRow& trigger(std::string_view defaultSoundKey) {
    for (const auto& row : rows)
        if (row.defaultSoundKey == defaultSoundKey) return row;
    // An unknown or empty key is an error in the call, so it throws rather than returning a
    // placeholder row. The view is turned into a string because the message is built by string
    // concatenation.
    throw std::invalid_argument("no trigger with default sound key " +
                                std::string(defaultSoundKey));
}

}  // namespace bellwick

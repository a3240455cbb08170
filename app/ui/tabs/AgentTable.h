#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "agents/HookError.h"
#include "settings/SettingsStore.h"

namespace bellwick {

struct TriggerRow;
struct UiServices;

// What the Agents tab asks of an agent's hook installer.
struct AgentHooks {
    std::function<HookResult()> install;
    std::function<HookResult()> uninstall;
    std::function<bool()> isInstalled;
    std::function<std::string()> hooksSnippet;
    std::function<HookResult()> sync;  // run when the tab is shown; none when the agent has none
};

struct AgentEventRow {
    std::string_view sectionTitle;  // "When Claude needs you"
    std::string_view blockTitle;    // "Needs-you sounds"
    std::string_view defaultSoundKey;
};

// One agent of the Agents tab: its texts, its switch and its two events. A new agent is one
// more row.
struct AgentRow {
    std::string_view name;  // the section header
    std::string_view toggle;
    Setting<bool> SettingsStore::*enabled;
    std::string_view connected;
    std::string_view restartNote;  // empty: none
    std::string_view footer;
    std::string_view snippetTitle;
    std::string_view snippetIntro;
    std::array<AgentEventRow, 2> events;
    AgentHooks (*hooks)(UiServices& services);
};

std::span<const AgentRow> agentTable();

}  // namespace bellwick

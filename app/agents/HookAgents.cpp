/*
 * Lists the agents that share one generic launch sync, and carries out that sync. Each row names
 * its switch through a pointer to member, so the same function serves every agent; the caller must
 * pair a row with the matching installer.
 */
#include "agents/HookAgents.h"

#include <array>

#include "agents/AgentInstaller.h"

namespace bellwick {
namespace {

using S = SettingsStore;

// Keep the array size equal to the number of rows: a missing row would be filled in with a null
// agentSwitch, which the sync dereferences.
constexpr std::array<HookAgentRow, 4> rows{{
    {"gemini", "Gemini CLI", "~/.gemini/settings.json", AgentFileKind::sharedHooksFile,
     &S::geminiAgentEnabled, "gemini_needs_you", "gemini_done"},
    {"qwen", "Qwen Code", "~/.qwen/settings.json", AgentFileKind::sharedHooksFile,
     &S::qwenAgentEnabled, "qwen_needs_you", "qwen_done"},
    {"copilot", "GitHub Copilot CLI", "~/.copilot/hooks/bellwick.json", AgentFileKind::ownFile,
     &S::copilotAgentEnabled, "copilot_needs_you", "copilot_done"},
    {"opencode", "OpenCode", "~/.config/opencode/plugins/bellwick.js", AgentFileKind::pluginFile,
     &S::opencodeAgentEnabled, "opencode_needs_you", "opencode_done"},
}};

}  // namespace

std::span<const HookAgentRow> hookAgents() { return rows; }

HookResult syncAgentWithSettings(const HookAgentRow& row, AgentInstaller& installer,
                                 SettingsStore& store) {
    auto& agentSwitch = store.*row.agentSwitch;
    // With the switch off the file is not even read, so entries found there never turn it on.
    if (!agentSwitch()) return std::nullopt;
    auto [installed, error] = installer.presence();
    // Switching off here would drop hooks we merely failed to see.
    if (error) return error;
    if (!installed) {
        agentSwitch = false;
        store.scheduleSave();
        return std::nullopt;
    }
    return installer.install();
}

}  // namespace bellwick

#pragma once

#include <span>
#include <string_view>

#include "agents/HookError.h"
#include "settings/SettingsStore.h"

namespace bellwick {

class AgentInstaller;

// How Bellwick registers with an agent.
enum class AgentFileKind {
    sharedHooksFile,  // entries in the agent's own JSON hooks file
    ownFile,          // a file of Bellwick's own among the agent's hook files
    pluginFile,       // a plugin of Bellwick's own in the agent's plugin folder
};

// One agent that came after Claude Code and Codex, which keep their own installers.
struct HookAgentRow {
    std::string_view name;         // the tool's agent word, "gemini"
    std::string_view displayName;  // "Gemini CLI"
    std::string_view file;         // as the user knows it, "~/.gemini/settings.json"
    AgentFileKind kind;
    Setting<bool> SettingsStore::*agentSwitch;
    std::string_view needsYouKey;  // "gemini_needs_you"
    std::string_view doneKey;      // "gemini_done"
};

// Gemini CLI, Qwen Code, GitHub Copilot CLI, OpenCode.
std::span<const HookAgentRow> hookAgents();

// Brings one agent in line at launch: while its switch is on, its registration is put back,
// unless the file lost Bellwick's entries, which turns the switch off instead. A file that
// cannot be read leaves the switch as it is and is the error.
HookResult syncAgentWithSettings(const HookAgentRow& row, AgentInstaller& installer,
                                 SettingsStore& store);

}  // namespace bellwick

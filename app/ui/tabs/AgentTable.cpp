#include "ui/tabs/AgentTable.h"

#include "agents/ClaudeHookInstaller.h"
#include "agents/CodexHookInstaller.h"
#include "ui/UiServices.h"

namespace bellwick {
namespace {

using S = SettingsStore;

AgentHooks claudeHooks(UiServices& services) {
    ClaudeHookInstaller& i = services.claudeInstaller;
    return {[&i] { return i.install(); },
            [&i] { return i.uninstall(); },
            [&i] { return i.isInstalled(); },
            [&i] { return i.hooksSnippet(); },
            {}};
}

AgentHooks codexHooks(UiServices& services) {
    CodexHookInstaller& i = services.codexInstaller;
    return {[&i] { return i.install(); }, [&i] { return i.uninstall(); },
            [&i] { return i.isInstalled(); }, [&i] { return i.hooksSnippet(); },
            [&i] { return i.syncWithSettings(); }};
}

const std::array<AgentRow, 2> rows{{
    {"Claude Code",
     "Enable voice for Claude Code",
     &S::claudeAgentEnabled,
     "Connected \u2014 Bellwick speaks when Claude Code needs you or finishes.",
     "",
     "Turning this on adds two hooks to ~/.claude/settings.json (backed up first). Turning it "
     "off removes them cleanly.",
     "What gets added to your Claude config",
     "Full transparency \u2014 only these two hooks are written to ~/.claude/settings.json, and "
     "they're removed again when you turn this off:",
     {{{"When Claude needs you", "Needs-you sounds", "claude_needs_you"},
       {"When Claude finishes", "Done sounds", "claude_done"}}},
     &claudeHooks},
    {"Codex",
     "Enable voice for Codex",
     &S::codexAgentEnabled,
     "Connected \u2014 Bellwick speaks when Codex needs you or finishes.",
     "Restart Codex to load this \u2014 on its next launch it'll ask you to trust the new hook. "
     "Approve it once and you're set.",
     "Adds two hooks to ~/.codex/hooks.json (backed up first): a sound when Codex needs your "
     "input, and when it finishes. If the Codex app already imported your Claude Code hooks, "
     "Bellwick adopts them automatically.",
     "What gets added to your Codex config",
     "Only these two hooks are written to ~/.codex/hooks.json, and they're removed again when "
     "you turn this off:",
     {{{"When Codex needs you", "Needs-you sounds", "codex_needs_you"},
       {"When Codex finishes", "Done sounds", "codex_done"}}},
     &codexHooks},
}};

}  // namespace

std::span<const AgentRow> agentTable() { return rows; }

}  // namespace bellwick

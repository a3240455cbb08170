/*
 * Holds the fixed table of agents: for each one its texts, its switch in the settings, its two
 * events and a function that makes its hooks. Those functions wrap installers of different types
 * into the same set of callables, so AgentPanel works without knowing which installer is behind a
 * row. Claude Code and Codex have their own installers in the services; the other four are looked
 * up by name through laterHooks. Only agentTable can be reached from outside.
 */
#include "ui/tabs/AgentTable.h"

#include <algorithm>

#include "agents/AgentInstaller.h"
#include "agents/ClaudeHookInstaller.h"
#include "agents/CodexHookInstaller.h"
#include "agents/HookAgents.h"
#include "ui/UiServices.h"

namespace bellwick {
namespace {

using S = SettingsStore;

// The callables go by position: install, uninstall, installed state, snippet, sync. They refer to
// the installer held by the services, which must outlive them. The empty last one makes
// AgentPanel::appeared skip the sync.
AgentHooks claudeHooks(UiServices& services) {
    ClaudeHookInstaller& i = services.claudeInstaller;
    return {[&i] { return i.install(); },
            [&i] { return i.uninstall(); },
            [&i] { return i.isInstalled(); },
            [&i] { return i.hooksSnippet(); },
            {}};
}

// Differs from claudeHooks in having a sync, which runs each time the panel appears; an error from
// it goes to the panel's error sink.
AgentHooks codexHooks(UiServices& services) {
    CodexHookInstaller& i = services.codexInstaller;
    return {[&i] { return i.install(); }, [&i] { return i.uninstall(); },
            [&i] { return i.isInstalled(); }, [&i] { return i.hooksSnippet(); },
            [&i] { return i.syncWithSettings(); }};
}

// A later agent's installer, found by its tool word; an agent not wired says so.
AgentHooks laterHooks(UiServices& services, std::string_view name) {
    // An unset lookup function and a lookup that finds nothing are treated alike.
    AgentInstaller* i = services.agentInstaller ? services.agentInstaller(name) : nullptr;
    if (!i) {
        // The return type is spelled out because the body returns a PlatformError, while the hooks
        // need a HookResult. When the switch is flipped, AgentPanel shows this error and leaves
        // the setting as it was; the installed state stays false and the snippet empty.
        auto missing = []() -> HookResult {
            return PlatformError{std::make_error_code(std::errc::not_supported), {}};
        };
        return {missing, missing, [] { return false; }, [] { return std::string(); }, {}};
    }
    const auto rows = hookAgents();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [name](const HookAgentRow& r) { return r.name == name; });
    // Stays empty when no row has this name, and the panel then leaves the sync out. Otherwise the
    // closure refers to the row itself and not to a copy, so the rows behind hookAgents() must
    // live as long as the hooks.
    std::function<HookResult()> sync;
    if (row != rows.end())
        // As at launch: a file that lost Bellwick's entries turns the switch off.
        sync = [i, &agent = *row, &store = services.store] {
            return syncAgentWithSettings(agent, *i, store);
        };
    return {[i] { return i->install(); }, [i] { return i->uninstall(); },
            [i] { return i->isInstalled(); }, [i] { return i->hooksSnippet(); }, std::move(sync)};
}

// A table row stores a function that takes nothing but the services, so each name needs its own
// wrapper. The word is used twice, for the services' lookup and to find the row in hookAgents();
// if it matches only the first, the agent works but has no sync.
AgentHooks geminiHooks(UiServices& services) { return laterHooks(services, "gemini"); }
AgentHooks qwenHooks(UiServices& services) { return laterHooks(services, "qwen"); }
AgentHooks copilotHooks(UiServices& services) { return laterHooks(services, "copilot"); }
AgentHooks opencodeHooks(UiServices& services) { return laterHooks(services, "opencode"); }

// Fields go by position: name, switch label, setting, connected text, restart note, footer,
// snippet title, snippet introduction, events, hooks. Many neighbours are plain text, so two
// swapped strings still compile. An empty restart note means no such label. Each event has a
// section title, a block title and a sound key; AgentEventSection passes the key, such as
// "claude_done", to trigger() to find the event's switch, mode and paths. The array size must
// follow the number of rows: one too many does not compile, one too few leaves a blank row at the
// end.
const std::array<AgentRow, 6> rows{{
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
    {"Gemini CLI",
     "Enable voice for Gemini CLI",
     &S::geminiAgentEnabled,
     "Connected \u2014 Bellwick speaks when Gemini CLI needs you or finishes.",
     "Gemini CLI runs hooks only in folders you trust: trust a project folder once and "
     "Bellwick speaks there.",
     "Turning this on adds two hooks to ~/.gemini/settings.json (backed up first). Turning it "
     "off removes them cleanly.",
     "What gets added to your Gemini CLI config",
     "Only these two hooks are written to ~/.gemini/settings.json, and they're removed again "
     "when you turn this off:",
     {{{"When Gemini CLI needs you", "Needs-you sounds", "gemini_needs_you"},
       {"When Gemini CLI finishes", "Done sounds", "gemini_done"}}},
     &geminiHooks},
    {"Qwen Code",
     "Enable voice for Qwen Code",
     &S::qwenAgentEnabled,
     "Connected \u2014 Bellwick speaks when Qwen Code needs you or finishes.",
     "",
     "Turning this on adds two hooks to ~/.qwen/settings.json (backed up first). Turning it off "
     "removes them cleanly.",
     "What gets added to your Qwen Code config",
     "Only these two hooks are written to ~/.qwen/settings.json, and they're removed again when "
     "you turn this off:",
     {{{"When Qwen Code needs you", "Needs-you sounds", "qwen_needs_you"},
       {"When Qwen Code finishes", "Done sounds", "qwen_done"}}},
     &qwenHooks},
    {"GitHub Copilot CLI",
     "Enable voice for GitHub Copilot CLI",
     &S::copilotAgentEnabled,
     "Connected \u2014 Bellwick speaks when Copilot CLI needs you or finishes.",
     "",
     "Turning this on adds a hook file of Bellwick's own, ~/.copilot/hooks/bellwick.json (a file "
     "already there is backed up first). Turning it off removes it.",
     "What gets added to your Copilot CLI config",
     "This is the whole of ~/.copilot/hooks/bellwick.json; it's removed again when you turn "
     "this off:",
     {{{"When Copilot CLI needs you", "Needs-you sounds", "copilot_needs_you"},
       {"When Copilot CLI finishes", "Done sounds", "copilot_done"}}},
     &copilotHooks},
    {"OpenCode",
     "Enable voice for OpenCode",
     &S::opencodeAgentEnabled,
     "Connected \u2014 Bellwick speaks when OpenCode needs you or finishes.",
     "Restart OpenCode to load the plugin.",
     "Turning this on adds a plugin of Bellwick's own, ~/.config/opencode/plugins/bellwick.js (a "
     "file already there is backed up first). Turning it off removes it.",
     "What gets added to your OpenCode config",
     "This is the whole plugin; it's removed again when you turn this off:",
     {{{"When OpenCode needs you", "Needs-you sounds", "opencode_needs_you"},
       {"When OpenCode finishes", "Done sounds", "opencode_done"}}},
     &opencodeHooks},
}};

}  // namespace

// The view points at a table that lasts as long as the program, so a caller may keep a reference
// to a row, as AgentPanel does. Rows come in the order written above.
std::span<const AgentRow> agentTable() { return rows; }

}  // namespace bellwick

#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/TriggerTable.h"

namespace bellwick {

// How Bellwick registers with an agent; each kind has its installer.
enum class AgentFileKind {
    sharedHooksFile,  // entries in the agent's own JSON file, under "hooks" as Claude Code has it
    hookMapFile,      // the agent's own JSON file whose top level is the event map itself
    ownFile,          // a hooks file of Bellwick's own among the agent's hook files
    pluginFile,       // a plugin of Bellwick's own in the agent's plugin folder
    extensionFile,    // an extension of Bellwick's own in the agent's extension folder
    hookScript,       // an executable of Bellwick's own, named after the event it runs on
};

// How an agent reads its shared file.
enum class AgentFileSyntax {
    json,  // strict JSON
    // JSON once its "//" and "/* */" comments are blanked out, as strip-json-comments 3 does
    // (Gemini CLI): no trailing commas, no byte order mark.
    commentedJson,
    // The same after one leading byte order mark is dropped (Qwen Code).
    commentedJsonAfterBom,
};

// What the launch sync trusts when an agent's switch and its file disagree.
enum class AgentSync {
    // The switch: while it is on, the entries are written again at launch.
    keepSwitch,
    // The file: while the switch is on, entries gone turn it off. Also run when the Agents tab
    // appears.
    followFile,
    // The file either way: entries found there, ones the agent imported from Claude Code's file
    // too, turn the switch on. Also run when the Agents tab appears and when the file changes.
    adoptFile,
};

// A hook event of the agent and the event word its command passes to the tool.
struct AgentHook {
    std::string_view event;  // "Stop"
    std::string_view word;   // "done"
    // Shapes some agents want: a group matcher, a named entry, a time-out in the agent's unit.
    // Empty or zero: not written.
    std::string_view matcher = {};
    std::string_view name = {};
    int timeout = 0;
};

// One event an agent signals: the member of its bus signal, the trigger whose settings and
// sounds it plays, and its section of the Agents tab.
struct AgentEvent {
    std::string_view member;  // "needs_you", also the tool's word for the event
    TriggerRow trigger;
    std::string_view sectionTitle;  // "When Claude needs you"
    std::string_view blockTitle;    // "Needs-you sounds"
};

// The texts of an agent's sections on the Agents tab.
struct AgentTexts {
    std::string_view toggle;       // "Enable voice for Claude Code"
    std::string_view connected;    // shown while on and the hooks are found
    std::string_view restartNote;  // shown while on; empty: none
    std::string_view footer;
    std::string_view snippetTitle;  // the section shown while off
    std::string_view snippetIntro;
    // Why only "done" is offered, for an agent without a "needs you" event; empty otherwise.
    std::string_view onlyDone = {};
};

// One coding agent, everything Bellwick knows of it: the hook tool, the listener, the
// installers, the launch sync, the reset, the Agents tab and the tray item loop over these. A
// new agent is one more row (and its settings in the store).
struct AgentRow {
    std::string_view name;         // the tool's agent word and the signals' agent, "claude"
    std::string_view displayName;  // "Claude Code"
    // As the user knows it: "~/" is the home folder, "~/.config/" the XDG config folder.
    std::string_view file;
    // An environment variable that, set to an absolute path, names the folder above the file's
    // folder instead ("COPILOT_HOME" for "~/.copilot" of "~/.copilot/hooks/bellwick.json");
    // empty: none.
    std::string_view folderVariable;
    AgentFileKind kind;
    std::span<const AgentHook> hooks;  // the events registered, in this order
    // Own entries under any other event of a shared file are ours to remove as well: the agent
    // imports them with another agent's word.
    bool ownsEveryEvent;
    // The tool's rule: the notification types on its standard input that mean the agent waits
    // for the user. Empty: the event word alone decides ("needs_you", anything else is done).
    std::span<const std::string_view> waitingTypes;
    AgentSync sync;
    Setting<bool> SettingsStore::*agentSwitch;
    std::span<const AgentEvent> events;  // needs you (where the agent has it), done
    AgentTexts texts;
    std::string_view syncFailure;    // the alert when the launch sync fails
    std::string_view switchFailure;  // the alert when the tray item's switch fails
    // A hook map file's neighbours, as `file` spells them; empty: none. The agent reads the
    // older file instead while `file` is missing, and the "hooks" of the base file under it:
    // per event, the list of `file` replaces the base file's.
    std::string_view olderFile = {};
    std::string_view baseFile = {};
    // How the agent reads `file`; where it allows comments, Bellwick edits the hooks in the
    // file's own text and so keeps them.
    AgentFileSyntax syntax = AgentFileSyntax::json;
};

// Claude Code, Codex, Gemini CLI, Qwen Code, GitHub Copilot CLI, OpenCode, Factory Droid,
// Kilo CLI, pi, Cline CLI.
std::span<const AgentRow> agentTable();

// The row of an agent word; none when no row has it.
const AgentRow* findAgent(std::span<const AgentRow> rows, std::string_view name);
// The production row of an agent word; the word must be one of the table's.
const AgentRow& agent(std::string_view name);

// "com.bellwick.agent.claude.needs_you"
std::string notificationName(const AgentRow& row, const AgentEvent& event);

// The settings key of the agent's switch, "claudeAgentEnabled", for those who read or write the
// stored settings without the store.
std::string agentSwitchKey(const AgentRow& row);

// The event of the row with that member, "done"; none when the agent has no such event.
const AgentEvent* findEvent(const AgentRow& row, std::string_view member);

}  // namespace bellwick

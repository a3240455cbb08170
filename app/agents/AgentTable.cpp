/*
 * Holds the constant description of each coding agent and the lookups over it. Small arrays build
 * on one another: hook events and waiting types first, then events with their trigger settings,
 * and last the rows that join them by span. findAgent and agent turn an agent word into a row,
 * findEvent goes from that row to one of its events, and notificationName turns the pair into a
 * bus name. The table is constant data with static storage, so there is no set-up call to make and
 * pointers into it stay valid for the whole program.
 */
#include "agents/AgentTable.h"

#include <stdexcept>

namespace bellwick {
namespace {

using S = SettingsStore;

// Claude Code's notification types that wait for the user. Qwen Code raises idle_prompt at the
// end of every turn, right next to Stop: only its permission prompt counts.
constexpr std::string_view claudeWaiting[] = {"permission_prompt", "idle_prompt",
                                              "elicitation_dialog"};
// geminiHooks registers Notification with the matcher "*", so the choice of which notification
// means waiting rests on this list, not on the hook entry.
constexpr std::string_view geminiWaiting[] = {"ToolPermission"};
// The same type is the matcher in qwenHooks. The two go together: a type added here alone would
// still be held back by the matcher before it reached the tool.
constexpr std::string_view qwenWaiting[] = {"permission_prompt"};
// Factory Droid sends idle_prompt when the user cancelled the turn (instead of Stop): they are
// at the keyboard already, so only a prompt or a question counts.
constexpr std::string_view droidWaiting[] = {"permission_prompt", "elicitation_dialog"};

// "notification" is no event member, unlike "done": it leaves the decision to claudeWaiting, which
// the tool compares with the type on its standard input. No matcher is given, so none is written
// and the list does the sorting.
constexpr AgentHook claudeHooks[] = {{"Stop", "done"}, {"Notification", "notification"}};
// PermissionRequest has a single meaning, so its command passes "needs_you" outright. That is why
// the codex row can leave its waiting types empty: the word alone decides.
constexpr AgentHook codexHooks[] = {{"Stop", "done"}, {"PermissionRequest", "needs_you"}};
// Gemini CLI parses a hook's output as JSON and counts its time-out in milliseconds. Its
// Notification hook is told which notification it is on standard input.
constexpr AgentHook geminiHooks[] = {
    {"AfterAgent", "done", "*", "bellwick-done", 5000},
    {"Notification", "notification", "*", "bellwick-needs-you", 5000},
};
// Qwen Code's idle prompt closes every turn: only the permission prompt is registered.
constexpr AgentHook qwenHooks[] = {
    {"Stop", "done"},
    {"Notification", "notification", "permission_prompt"},
};
// Copilot's notification also reports finished shell commands and the like; only these two
// wait for the user. Its permissionRequest would fire before auto-approval decides.
constexpr AgentHook copilotHooks[] = {
    {"agentStop", "done", "", "", 5},
    {"notification", "needs_you", "permission_prompt|elicitation_dialog", "", 5},
};

// Factory Droid's Notification carries Claude Code's notification types; its hooks.json is the
// event map itself.
constexpr AgentHook droidHooks[] = {{"Stop", "done"}, {"Notification", "notification"}};
// pi's extension and Cline's hook script run on these events of theirs; neither tells of a
// moment it waits for the user.
constexpr AgentHook piHooks[] = {{"agent_end", "done"}};
// The event is also the file name in the cline row, "~/.cline/hooks/TaskComplete", since a hook
// script is named after the event it runs on. A change to one needs the same change to the other.
constexpr AgentHook clineHooks[] = {{"TaskComplete", "done"}};

// Two names are in play for each event. The member, "needs_you", ends the bus name, while
// "claude_needs_you" is the key its trigger is looked up by. For a signal
// com.bellwick.agent.claude.needs_you the monitor finds that trigger and plays a sound only if
// both claudeAgentEnabled and claudeNeedsYouSoundEnabled are on. The last string of the trigger is
// the key of the single-path setting.
constexpr AgentEvent claudeEvents[] = {
    {"needs_you",
     {"Claude Code needs the user", "claude_needs_you", "Claude", &S::claudeAgentEnabled,
      &S::claudeNeedsYouSoundEnabled, &S::claudeNeedsYouSoundMode, &S::claudeNeedsYouSoundPaths,
      "claudeNeedsYouSoundPath"},
     "When Claude needs you",
     "Needs-you sounds"},
    {"done",
     {"Claude Code finished", "claude_done", "Claude", &S::claudeAgentEnabled,
      &S::claudeDoneSoundEnabled, &S::claudeDoneSoundMode, &S::claudeDoneSoundPaths,
      "claudeDoneSoundPath"},
     "When Claude finishes",
     "Done sounds"},
};
// Both triggers name codexAgentEnabled, and so does the codex row. switchAgent writes through the
// row's pointer and the monitor reads through the trigger's, so the three must stay the same:
// otherwise the hooks could be installed while the sounds remain off.
constexpr AgentEvent codexEvents[] = {
    {"needs_you",
     {"Codex needs the user", "codex_needs_you", "Codex", &S::codexAgentEnabled,
      &S::codexNeedsYouSoundEnabled, &S::codexNeedsYouSoundMode, &S::codexNeedsYouSoundPaths,
      "codexNeedsYouSoundPath"},
     "When Codex needs you",
     "Needs-you sounds"},
    {"done",
     {"Codex finished", "codex_done", "Codex", &S::codexAgentEnabled, &S::codexDoneSoundEnabled,
      &S::codexDoneSoundMode, &S::codexDoneSoundPaths, "codexDoneSoundPath"},
     "When Codex finishes",
     "Done sounds"},
};
// The agents from here on never had a single-path key.
constexpr AgentEvent geminiEvents[] = {
    {"needs_you",
     {"Gemini CLI needs the user", "gemini_needs_you", "Gemini", &S::geminiAgentEnabled,
      &S::geminiNeedsYouSoundEnabled, &S::geminiNeedsYouSoundMode, &S::geminiNeedsYouSoundPaths,
      ""},
     "When Gemini CLI needs you",
     "Needs-you sounds"},
    {"done",
     {"Gemini CLI finished", "gemini_done", "Gemini", &S::geminiAgentEnabled,
      &S::geminiDoneSoundEnabled, &S::geminiDoneSoundMode, &S::geminiDoneSoundPaths, ""},
     "When Gemini CLI finishes",
     "Done sounds"},
};
// The order here is that of the events span, needs-you before done, while qwenHooks lists Stop
// first. Nothing may pair the two arrays by index; words and members are what connect them.
constexpr AgentEvent qwenEvents[] = {
    {"needs_you",
     {"Qwen Code needs the user", "qwen_needs_you", "Qwen", &S::qwenAgentEnabled,
      &S::qwenNeedsYouSoundEnabled, &S::qwenNeedsYouSoundMode, &S::qwenNeedsYouSoundPaths, ""},
     "When Qwen Code needs you",
     "Needs-you sounds"},
    {"done",
     {"Qwen Code finished", "qwen_done", "Qwen", &S::qwenAgentEnabled, &S::qwenDoneSoundEnabled,
      &S::qwenDoneSoundMode, &S::qwenDoneSoundPaths, ""},
     "When Qwen Code finishes",
     "Done sounds"},
};
// copilotHooks passes "done" and "needs_you", exactly these members, so no waiting types are
// needed in the row. Renaming a member here means changing the word there as well.
constexpr AgentEvent copilotEvents[] = {
    {"needs_you",
     {"GitHub Copilot CLI needs the user", "copilot_needs_you", "Copilot", &S::copilotAgentEnabled,
      &S::copilotNeedsYouSoundEnabled, &S::copilotNeedsYouSoundMode, &S::copilotNeedsYouSoundPaths,
      ""},
     "When Copilot CLI needs you",
     "Needs-you sounds"},
    {"done",
     {"GitHub Copilot CLI finished", "copilot_done", "Copilot", &S::copilotAgentEnabled,
      &S::copilotDoneSoundEnabled, &S::copilotDoneSoundMode, &S::copilotDoneSoundPaths, ""},
     "When Copilot CLI finishes",
     "Done sounds"},
};
// OpenCode has no hook array above, because its row installs a plugin and leaves hooks empty. The
// members are still needed: notificationName makes com.bellwick.agent.opencode.needs_you and
// com.bellwick.agent.opencode.done from them.
constexpr AgentEvent opencodeEvents[] = {
    {"needs_you",
     {"OpenCode needs the user", "opencode_needs_you", "OpenCode", &S::opencodeAgentEnabled,
      &S::opencodeNeedsYouSoundEnabled, &S::opencodeNeedsYouSoundMode,
      &S::opencodeNeedsYouSoundPaths, ""},
     "When OpenCode needs you",
     "Needs-you sounds"},
    {"done",
     {"OpenCode finished", "opencode_done", "OpenCode", &S::opencodeAgentEnabled,
      &S::opencodeDoneSoundEnabled, &S::opencodeDoneSoundMode, &S::opencodeDoneSoundPaths, ""},
     "When OpenCode finishes",
     "Done sounds"},
};

// "needs_you" is reached in two steps: droidHooks passes "notification", and a type found in
// droidWaiting makes it a wait. A permission_prompt therefore counts, an idle_prompt does not.
constexpr AgentEvent droidEvents[] = {
    {"needs_you",
     {"Factory Droid needs the user", "droid_needs_you", "Droid", &S::droidAgentEnabled,
      &S::droidNeedsYouSoundEnabled, &S::droidNeedsYouSoundMode, &S::droidNeedsYouSoundPaths, ""},
     "When Droid needs you",
     "Needs-you sounds"},
    {"done",
     {"Factory Droid finished", "droid_done", "Droid", &S::droidAgentEnabled,
      &S::droidDoneSoundEnabled, &S::droidDoneSoundMode, &S::droidDoneSoundPaths, ""},
     "When Droid finishes",
     "Done sounds"},
};
// The members equal OpenCode's, but every setting is Kilo's own, so either agent can be on while
// the other is off, with different sounds.
constexpr AgentEvent kiloEvents[] = {
    {"needs_you",
     {"Kilo CLI needs the user", "kilo_needs_you", "Kilo", &S::kiloAgentEnabled,
      &S::kiloNeedsYouSoundEnabled, &S::kiloNeedsYouSoundMode, &S::kiloNeedsYouSoundPaths, ""},
     "When Kilo CLI needs you",
     "Needs-you sounds"},
    {"done",
     {"Kilo CLI finished", "kilo_done", "Kilo", &S::kiloAgentEnabled, &S::kiloDoneSoundEnabled,
      &S::kiloDoneSoundMode, &S::kiloDoneSoundPaths, ""},
     "When Kilo CLI finishes",
     "Done sounds"},
};
// With no "needs_you" entry, findEvent returns null for that member on this row, so callers must
// test the result. The onlyDone text in the pi row tells the user why the section is absent.
constexpr AgentEvent piEvents[] = {
    {"done",
     {"pi finished", "pi_done", "pi", &S::piAgentEnabled, &S::piDoneSoundEnabled,
      &S::piDoneSoundMode, &S::piDoneSoundPaths, ""},
     "When pi finishes",
     "Done sounds"},
};
// The span has one element, so the first event of a row is not always the needs-you one: here
// events[0] is "done". Look events up by member, not by position. A "needs_you" entry added here
// would also make the row's onlyDone text untrue.
constexpr AgentEvent clineEvents[] = {
    {"done",
     {"Cline CLI finished", "cline_done", "Cline", &S::clineAgentEnabled, &S::clineDoneSoundEnabled,
      &S::clineDoneSoundMode, &S::clineDoneSoundPaths, ""},
     "When Cline CLI finishes",
     "Done sounds"},
};

// The other agents' switch failures share one message.
constexpr std::string_view agentSettingsFailure = "Couldn't update agent settings";

// Fields are filled by position, so a new AgentRow field in the middle shifts every row, while one
// at the end with a default leaves them alone. This is why the gemini and qwen rows write two
// empty values, for olderFile and baseFile, just to reach syntax; the rows that stop earlier get
// strict JSON. Names must be unique, as a lookup stops at the first match. Claude alone uses
// keepSwitch, Codex alone adoptFile and ownsEveryEvent.
constexpr AgentRow rows[] = {
    {"claude",
     "Claude Code",
     "~/.claude/settings.json",
     "",
     AgentFileKind::sharedHooksFile,
     claudeHooks,
     false,
     claudeWaiting,
     AgentSync::keepSwitch,
     &S::claudeAgentEnabled,
     claudeEvents,
     {"Enable voice for Claude Code",
      "Connected \u2014 Bellwick speaks when Claude Code needs you or finishes.", "",
      "Turning this on adds two hooks to ~/.claude/settings.json (backed up first). Turning it "
      "off removes them cleanly.",
      "What gets added to your Claude config",
      "Full transparency \u2014 only these two hooks are written to ~/.claude/settings.json, and "
      "they're removed again when you turn this off:"},
     "Couldn't sync Claude hooks",
     "Couldn't update Claude settings"},
    {"codex",
     "Codex",
     "~/.codex/hooks.json",
     "",
     AgentFileKind::sharedHooksFile,
     codexHooks,
     true,
     {},
     AgentSync::adoptFile,
     &S::codexAgentEnabled,
     codexEvents,
     {"Enable voice for Codex",
      "Connected \u2014 Bellwick speaks when Codex needs you or finishes.",
      "Restart Codex to load this \u2014 on its next launch it'll ask you to trust the new hook. "
      "Approve it once and you're set.",
      "Adds two hooks to ~/.codex/hooks.json (backed up first): a sound when Codex needs your "
      "input, and when it finishes. If the Codex app already imported your Claude Code hooks, "
      "Bellwick adopts them automatically.",
      "What gets added to your Codex config",
      "Only these two hooks are written to ~/.codex/hooks.json, and they're removed again when "
      "you turn this off:"},
     "Couldn't sync Codex hooks",
     agentSettingsFailure},
    {"gemini",
     "Gemini CLI",
     "~/.gemini/settings.json",
     "",
     AgentFileKind::sharedHooksFile,
     geminiHooks,
     false,
     geminiWaiting,
     AgentSync::followFile,
     &S::geminiAgentEnabled,
     geminiEvents,
     {"Enable voice for Gemini CLI",
      "Connected \u2014 Bellwick speaks when Gemini CLI needs you or finishes.",
      "Gemini CLI runs hooks only in folders you trust: trust a project folder once and "
      "Bellwick speaks there.",
      "Turning this on adds two hooks to ~/.gemini/settings.json (backed up first). Turning it "
      "off removes them cleanly.",
      "What gets added to your Gemini CLI config",
      "Only these two hooks are written to ~/.gemini/settings.json, and they're removed again "
      "when you turn this off:"},
     "Couldn't sync Gemini CLI hooks",
     agentSettingsFailure,
     {},
     {},
     AgentFileSyntax::commentedJson},
    {"qwen",
     "Qwen Code",
     "~/.qwen/settings.json",
     "",
     AgentFileKind::sharedHooksFile,
     qwenHooks,
     false,
     qwenWaiting,
     AgentSync::followFile,
     &S::qwenAgentEnabled,
     qwenEvents,
     {"Enable voice for Qwen Code",
      "Connected \u2014 Bellwick speaks when Qwen Code needs you or finishes.", "",
      "Turning this on adds two hooks to ~/.qwen/settings.json (backed up first). Turning it off "
      "removes them cleanly.",
      "What gets added to your Qwen Code config",
      "Only these two hooks are written to ~/.qwen/settings.json, and they're removed again when "
      "you turn this off:"},
     "Couldn't sync Qwen Code hooks",
     agentSettingsFailure,
     {},
     {},
     AgentFileSyntax::commentedJsonAfterBom},
    {"copilot",
     "GitHub Copilot CLI",
     "~/.copilot/hooks/bellwick.json",
     "COPILOT_HOME",
     AgentFileKind::ownFile,
     copilotHooks,
     false,
     {},
     AgentSync::followFile,
     &S::copilotAgentEnabled,
     copilotEvents,
     {"Enable voice for GitHub Copilot CLI",
      "Connected \u2014 Bellwick speaks when Copilot CLI needs you or finishes.", "",
      "Turning this on adds a hook file of Bellwick's own, ~/.copilot/hooks/bellwick.json (a file "
      "already there is backed up first). Turning it off removes it.",
      "What gets added to your Copilot CLI config",
      "This is the whole of ~/.copilot/hooks/bellwick.json; it's removed again when you turn "
      "this off:"},
     "Couldn't sync GitHub Copilot CLI hooks",
     agentSettingsFailure},
    {"opencode",
     "OpenCode",
     "~/.config/opencode/plugins/bellwick.js",
     "",
     AgentFileKind::pluginFile,
     {},
     false,
     {},
     AgentSync::followFile,
     &S::opencodeAgentEnabled,
     opencodeEvents,
     {"Enable voice for OpenCode",
      "Connected \u2014 Bellwick speaks when OpenCode needs you or finishes.",
      "Restart OpenCode to load the plugin.",
      "Turning this on adds a plugin of Bellwick's own, ~/.config/opencode/plugins/bellwick.js (a "
      "file already there is backed up first). Turning it off removes it.",
      "What gets added to your OpenCode config",
      "This is the whole plugin; it's removed again when you turn this off:"},
     "Couldn't sync OpenCode hooks",
     agentSettingsFailure},
    // Hooks of the user's in settings.json for an event Bellwick hooks are carried over into
    // hooks.json, whose list would replace theirs; while hooks.json is missing, the older
    // hooks/hooks.json is the one Droid reads.
    {"droid",
     "Factory Droid",
     "~/.factory/hooks.json",
     "",
     AgentFileKind::hookMapFile,
     droidHooks,
     false,
     droidWaiting,
     AgentSync::followFile,
     &S::droidAgentEnabled,
     droidEvents,
     {"Enable voice for Factory Droid",
      "Connected \u2014 Bellwick speaks when Droid needs you or finishes.",
      "Droid runs hooks only in folders you trust: trust a project folder once and Bellwick "
      "speaks there.",
      "Turning this on adds two hooks to ~/.factory/hooks.json (backed up first); hooks of yours "
      "for the same events in ~/.factory/settings.json are carried over, so they keep running. "
      "Turning it off removes Bellwick's cleanly.",
      "What gets added to your Droid config",
      "Only these two hooks are written to ~/.factory/hooks.json, and they're removed again when "
      "you turn this off:"},
     "Couldn't sync Factory Droid hooks",
     agentSettingsFailure,
     "~/.factory/hooks/hooks.json",
     "~/.factory/settings.json"},
    // OpenCode's plugin shape; Kilo reads its own folders only, not OpenCode's.
    {"kilo",
     "Kilo CLI",
     "~/.config/kilo/plugins/bellwick.js",
     "",
     AgentFileKind::pluginFile,
     {},
     false,
     {},
     AgentSync::followFile,
     &S::kiloAgentEnabled,
     kiloEvents,
     {"Enable voice for Kilo CLI",
      "Connected \u2014 Bellwick speaks when Kilo CLI needs you or finishes.",
      "Restart Kilo CLI to load the plugin.",
      "Turning this on adds a plugin of Bellwick's own, ~/.config/kilo/plugins/bellwick.js (a "
      "file already there is backed up first). Turning it off removes it.",
      "What gets added to your Kilo CLI config",
      "This is the whole plugin; it's removed again when you turn this off:"},
     "Couldn't sync Kilo CLI hooks",
     agentSettingsFailure},
    {"pi",
     "pi",
     "~/.pi/agent/extensions/bellwick.js",
     "PI_CODING_AGENT_DIR",
     AgentFileKind::extensionFile,
     piHooks,
     false,
     {},
     AgentSync::followFile,
     &S::piAgentEnabled,
     piEvents,
     {"Enable voice for pi", "Connected \u2014 Bellwick speaks when pi finishes.",
      "Restart pi, or run /reload in it, to load the extension.",
      "Turning this on adds an extension of Bellwick's own, ~/.pi/agent/extensions/bellwick.js (a "
      "file already there is backed up first). Turning it off removes it.",
      "What gets added to your pi config",
      "This is the whole extension; it's removed again when you turn this off:",
      "pi never stops to ask for permission, so there is no \"needs you\" moment: Bellwick "
      "speaks when it finishes."},
     "Couldn't sync pi hooks",
     agentSettingsFailure},
    // A TaskComplete of the user's own is never replaced: Cline runs the hooks of
    // ~/Documents/Cline/Hooks/ too, where theirs can go.
    {"cline",
     "Cline CLI",
     "~/.cline/hooks/TaskComplete",
     "CLINE_DIR",
     AgentFileKind::hookScript,
     clineHooks,
     false,
     {},
     AgentSync::followFile,
     &S::clineAgentEnabled,
     clineEvents,
     {"Enable voice for Cline CLI", "Connected \u2014 Bellwick speaks when Cline CLI finishes.",
      "Restart Cline CLI to load the hook.",
      "Turning this on adds a hook of Bellwick's own, ~/.cline/hooks/TaskComplete; a TaskComplete "
      "hook of yours there is never replaced, and can live in ~/Documents/Cline/Hooks/, which "
      "Cline runs too. Turning it off removes Bellwick's.",
      "What gets added to your Cline CLI config",
      "This is the whole hook; it's removed again when you turn this off:",
      "Cline CLI tells its hooks when a task is done, not when it waits for your approval: "
      "Bellwick speaks when it finishes."},
     "Couldn't sync Cline CLI hooks",
     agentSettingsFailure},
};

// Ends in a dot, so the agent's name can follow it directly.
constexpr std::string_view notificationPrefix = "com.bellwick.agent.";

}  // namespace

// Hands out a view of the static array, not a copy. Loops over it see the agents in the order of
// the rows.
std::span<const AgentRow> agentTable() { return rows; }

// Compares whole words with case, so "Claude" does not find "claude". The table is a parameter, so
// the search works on other rows than the built-in ones; the pointer returned leads into the
// caller's table and is good only as long as that table lives.
const AgentRow* findAgent(std::span<const AgentRow> table, std::string_view name) {
    // The loop variable has to be a reference: with a copy, the address returned would be that of
    // a local that is gone on return.
    for (const auto& row : table)
        if (row.name == name) return &row;
    // Null is an ordinary answer, for an unknown word and for an empty table alike.
    return nullptr;
}

// For words fixed in the code, where a miss is a programming error and throws. A word that comes
// from outside belongs in findAgent, whose null can be handled. The reference points into the
// static rows and never dangles.
const AgentRow& agent(std::string_view name) {
    if (const auto* row = findAgent(rows, name)) return *row;
    // The explicit std::string copies the view, as a literal and a string_view cannot be joined
    // with +.
    throw std::invalid_argument("no agent named " + std::string(name));
}

// Matches the member, not the trigger's key: "done" finds Claude's event, "claude_done" finds
// nothing. The pointer leads into the array behind row.events, so for a row of this table it
// outlives even a copy of the row.
const AgentEvent* findEvent(const AgentRow& row, std::string_view member) {
    for (const auto& event : row.events)
        if (event.member == member) return &event;
    // Reached, for example, when "needs_you" is asked of pi or Cline, which have "done" alone.
    return nullptr;
}

// ClaudeAgentMonitor spells the names it observes as literals instead of calling this. A new
// prefix, or a renamed agent or member among those, has to be changed there too, or its signals
// are no longer heard.
std::string notificationName(const AgentRow& row, const AgentEvent& event) {
    std::string name;
    // The 1 is for the dot between agent and member. For Claude's "needs_you" that is 19 + 6 + 1 +
    // 9 = 35 characters. The count only spares reallocations; a wrong one would not change the
    // result.
    name.reserve(notificationPrefix.size() + row.name.size() + 1 + event.member.size());
    name.append(notificationPrefix).append(row.name).append(".").append(event.member);
    return name;
}

// Derived from the row's name, "opencode" giving "opencodeAgentEnabled", and not read from the
// agentSwitch pointer. The name and the store's key must therefore agree, and renaming a row would
// make readers of the stored settings look under a different key.
std::string agentSwitchKey(const AgentRow& row) { return std::string(row.name) + "AgentEnabled"; }

}  // namespace bellwick

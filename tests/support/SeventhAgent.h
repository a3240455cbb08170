#pragma once

#include <span>
#include <vector>

#include "agents/AgentTable.h"
#include "settings/SettingsStore.h"

namespace bellwick::test {

// A seventh agent that only the tests know: one row with a hooks file of Bellwick's own, and a
// store that keeps its settings beside the others. Nothing outside the row knows it, so
// whatever follows it follows the table.
struct SeventhAgentStore : SettingsStore {
    using SettingsStore::SettingsStore;

    Setting<bool> seventhAgentEnabled{"seventhAgentEnabled", false};
    Setting<bool> seventhNeedsYouSoundEnabled{"seventhNeedsYouSoundEnabled", true};
    Setting<SoundSelectionMode> seventhNeedsYouSoundMode{"seventhNeedsYouSoundMode",
                                                         SoundSelectionMode::shuffle};
    Setting<PathList> seventhNeedsYouSoundPaths{"seventhNeedsYouSoundPaths", {}};
    Setting<bool> seventhDoneSoundEnabled{"seventhDoneSoundEnabled", true};
    Setting<SoundSelectionMode> seventhDoneSoundMode{"seventhDoneSoundMode",
                                                     SoundSelectionMode::shuffle};
    Setting<PathList> seventhDoneSoundPaths{"seventhDoneSoundPaths", {}};
};

namespace seventh {

// The store's member as the table names it; used on a SeventhAgentStore only.
template <typename T>
constexpr Setting<T> SettingsStore::*field(Setting<T> SeventhAgentStore::*member) {
    return static_cast<Setting<T> SettingsStore::*>(member);
}

using S = SeventhAgentStore;

inline constexpr AgentHook hooks[] = {{"stop", "done"}, {"ask", "needs_you", "permission", "", 3}};

inline constexpr AgentEvent events[] = {
    {"needs_you",
     {"Seventh Agent needs the user", "seventh_needs_you", "Seventh",
      field(&S::seventhAgentEnabled), field(&S::seventhNeedsYouSoundEnabled),
      field(&S::seventhNeedsYouSoundMode), field(&S::seventhNeedsYouSoundPaths), ""},
     "When Seventh Agent needs you",
     "Needs-you sounds"},
    {"done",
     {"Seventh Agent finished", "seventh_done", "Seventh", field(&S::seventhAgentEnabled),
      field(&S::seventhDoneSoundEnabled), field(&S::seventhDoneSoundMode),
      field(&S::seventhDoneSoundPaths), ""},
     "When Seventh Agent finishes",
     "Done sounds"},
};

inline constexpr AgentRow row{
    "seventh",
    "Seventh Agent",
    "~/.seventh/hooks/bellwick.json",
    "",
    AgentFileKind::ownFile,
    hooks,
    false,
    {},
    AgentSync::followFile,
    field(&S::seventhAgentEnabled),
    events,
    {"Enable voice for Seventh Agent", "Connected \u2014 Bellwick speaks for Seventh Agent.", "",
     "Adds a hook file of Bellwick's own.", "What gets added to your Seventh Agent config",
     "This is the whole file:"},
    "Couldn't sync Seventh Agent hooks",
    "Couldn't update agent settings"};

}  // namespace seventh

// Every agent of the application, then the seventh.
inline std::span<const AgentRow> tableWithSeventhAgent() {
    static const std::vector<AgentRow> rows = [] {
        std::vector<AgentRow> all(agentTable().begin(), agentTable().end());
        all.push_back(seventh::row);
        return all;
    }();
    return rows;
}

// The seventh row of that table.
inline const AgentRow& seventhAgent() { return tableWithSeventhAgent().back(); }

}  // namespace bellwick::test

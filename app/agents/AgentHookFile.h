#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "agents/AgentTable.h"
#include "agents/CommentLoss.h"
#include "agents/HookError.h"
#include "agents/HookFile.h"

namespace bellwick {

// An agent's configuration document, in the order of its keys.
using HookDocument = nlohmann::ordered_json;

// One agent's hook entries in its shared configuration file: the steps that are the same for
// every agent, with what sets an agent apart in its row (the agent word, the events hooked,
// whether own entries under any other event are its own too, whether the event map is the
// file's top level or its "hooks").
//
// `inherited` is the event map of a file the agent reads under this one, where per event this
// file's list replaces the other's: a hooked event without a list here starts from the
// inherited one, so that the user's hooks in the other file keep running, and a list that
// comes back to the inherited one on removal goes.
class AgentHookFile {
  public:
    // A file that holds no JSON object is an InvalidAgentFile of `shownName`, the file as the
    // user knows it (the row's file when empty). Where the file's syntax allows comments, a
    // change is made in its own text; one that cannot be made so and would drop comments is
    // put to `mayDropComments` first.
    AgentHookFile(const AgentRow& row, HookFile file, std::string shownName = {},
                  HookDocument inherited = HookDocument::object(),
                  CommentLossQuestion mayDropComments = {});

    const HookFile& file() const { return file_; }

    // Writes the own groups that run `tool`, backing the file up first. The file is never
    // replaced when it could not be read or does not hold an object, nor written (or backed
    // up) when that would change nothing.
    HookResult install(const std::filesystem::path& tool) const;
    // Removes the own entries; a missing file is fine, an empty or invalid one is not.
    HookResult uninstall() const;

    // Whether an own entry is under one of the hooked events; the error when the file could
    // not be read or does not hold an object. A missing or empty file holds none.
    HookPresence presence() const;

    static std::string command(const AgentRow& row, const std::filesystem::path& tool,
                               std::string_view word);
    // The own group of one hooked event.
    static HookDocument group(const AgentRow& row, const AgentHook& hook,
                              const std::filesystem::path& tool);
    // The JSON install() adds, pretty-printed; empty when it cannot be serialised.
    static std::string snippet(const AgentRow& row, const std::filesystem::path& tool);

    // Where the root holds a value of another type than the agent reads where the hooks go:
    // "hooks" that is not an object, or a hooked event that is not a list (its members may be of
    // any type). install() then leaves the file as it is. The file name is left empty.
    static std::optional<UnexpectedAgentFileShape> unexpectedShape(const AgentRow& row,
                                                                   const HookDocument& root);

    // The document steps of install() and uninstall(), on a parsed root object; a root of an
    // unexpected shape is installed as it is. Uninstalling gives none when there is no "hooks"
    // object to edit, and leaves values of the wrong type alone.
    static HookDocument installedDocument(const AgentRow& row, HookDocument root,
                                          const std::filesystem::path& tool,
                                          const HookDocument& inherited = HookDocument::object());
    static std::optional<HookDocument> uninstalledDocument(
        const AgentRow& row, HookDocument root,
        const HookDocument& inherited = HookDocument::object());
    // An own entry under one of the hooked events.
    static bool hasOwnGroups(const AgentRow& row, const HookDocument& root);

  private:
    // Writes the document over the contents read, while the file is still as read, backing
    // them up first when asked to (and always before comments are dropped, which the user is
    // asked about once: `dropComments` keeps the answer for the next try).
    HookResult replace(const HookFile::Contents& contents, const HookDocument& document,
                       bool backUp, std::optional<bool>& dropComments) const;

    const AgentRow& row_;
    HookFile file_;
    std::string shownName_;
    HookDocument inherited_;
    CommentLossQuestion mayDropComments_;
};

}  // namespace bellwick

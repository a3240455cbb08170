#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "agents/HookError.h"
#include "agents/HookFile.h"

namespace bellwick {

// An agent's configuration document, in the order of its keys.
using HookDocument = nlohmann::ordered_json;

// One agent's hook entries in its configuration file: the steps that are the same for every
// agent, with what sets an agent apart in a Layout.
class AgentHookFile {
  public:
    // A hook event of the agent and the event word its command passes to the tool.
    struct EventWord {
        std::string_view event;  // "Stop"
        std::string_view word;   // "done"
        // Shapes some agents want: a group matcher, a named entry, a time-out in the agent's
        // unit. Empty or zero: not written.
        std::string_view matcher = {};
        std::string_view name = {};
        int timeout = 0;
    };

    struct Layout {
        std::string_view agent;            // the tool's agent word
        std::span<const EventWord> hooks;  // the events we hook, in this order
        // Whether own groups under every other event are ours to remove as well: imported
        // entries there would call the tool with the wrong agent word.
        bool ownsEveryEvent = false;
    };

    // `invalid` is the error for a file that holds no JSON object.
    AgentHookFile(const Layout& layout, HookFile file, HookError invalid);

    const HookFile& file() const { return file_; }

    // Writes the own groups that run `tool`, backing the file up first. The file is never
    // replaced when it could not be read or does not hold an object, nor written (or backed
    // up) when that would change nothing.
    HookResult install(const std::filesystem::path& tool) const;
    // Removes the own entries; a missing file is fine, an empty or invalid one is not.
    HookResult uninstall() const;

    // Whether an own entry is under one of the hooked events; the error when the file could
    // not be read or does not hold an object. A missing or empty file holds none.
    using Presence = HookPresence;
    Presence presence() const;
    bool isInstalled() const;

    static std::string command(const Layout& layout, const std::filesystem::path& tool,
                               std::string_view word);
    // The own group of one hooked event.
    static HookDocument group(const Layout& layout, const EventWord& hook,
                              const std::filesystem::path& tool);
    // The JSON install() adds, pretty-printed; empty when it cannot be serialised.
    static std::string snippet(const Layout& layout, const std::filesystem::path& tool);

    // The document steps of install() and uninstall(), on a parsed root object. Uninstalling
    // gives none when there is no "hooks" object to edit.
    static HookDocument installedDocument(const Layout& layout, HookDocument root,
                                          const std::filesystem::path& tool);
    static std::optional<HookDocument> uninstalledDocument(const Layout& layout, HookDocument root);
    // An own entry under one of the hooked events.
    static bool hasOwnGroups(const Layout& layout, const HookDocument& root);

  private:
    const Layout& layout_;
    HookFile file_;
    HookError invalid_;
};

}  // namespace bellwick

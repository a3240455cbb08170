#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bellwick::hookgroups {

// The agents' files keep the order of their keys: a document is edited in place and written
// back in the order it was read.
using json = nlohmann::ordered_json;

// The tool's file name.
inline constexpr std::string_view marker = "bellwick-hook";

// The tool's path in double quotes for a shell, then the agent and event words. Only the
// characters a shell still interprets inside double quotes are escaped, so an ordinary path
// gives the same text as before: agents may trust a hook by a hash of its command.
std::string command(const std::filesystem::path& tool, std::string_view agent,
                    std::string_view event);

// A command exactly as command() writes it for an event of an agent with a shared hooks file or
// a hook map file, with the tool in any home folder. A user's command that merely mentions the
// tool is not one.
bool isOwnCommand(std::string_view text);

// A list with a group (an object member) whose "hooks" list holds an own entry: an object whose
// "command" is an own command. Members of other types are the user's and count for nothing.
bool holdsOwnEntry(const json& value);

// {"hooks": [{"type": "command", "command": command}]}
json ownGroup(const std::string& command);

// The list without its own entries. A group keeps its place and its other entries; it goes only
// when own entries were all it held. Members that are not objects, in the list or in a group's
// "hooks", stay where they are.
json withoutOwnEntries(const json& groups);

// The list without own entries, then the fresh own group (which may have a matcher or named
// entries).
json mergedHookGroups(const std::optional<json>& existing, json group);

// Drops the own entries of one event of a "hooks" object: the key goes when nothing remains.
// Values that are not lists stay as they are.
void dropOwnEntries(json& hooks, const std::string& event);

// The document of a file's bytes when they hold a JSON object; none otherwise. Nesting
// deeper than any configuration file needs counts as invalid, so that no later step
// recurses without bound. Numbers with a fraction or an exponent keep the spelling they were
// read with. With `comments`, // and /* */ comments are read as blanks (a file that is only
// read, never written back).
std::optional<json> parseObject(std::string_view bytes, bool comments = false);

// How serialise() lays a value out: a member or an element a line, each level one `unit` further
// in than the one around it, the value's own level at `indent` (its first line is not indented);
// or all on one line, with ", " and ": ".
struct Layout {
    std::string indent;
    std::string unit = "  ";
    std::string newline = "\n";
    bool compact = false;
};

// Pretty-printed in the document's key order, numbers as they were read, unicode as is; none
// when a string is not UTF-8.
std::optional<std::string> serialise(const json& document, const Layout& layout = {});

// Whether two documents mean the same, whatever the order of their keys.
bool sameDocument(const json& a, const json& b);

}  // namespace bellwick::hookgroups

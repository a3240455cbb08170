#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bellwick::hookgroups {

using nlohmann::json;

// The substring by which our own hook entries are recognised, and the tool's file name.
inline constexpr std::string_view marker = "bellwick-hook";

// The tool's path in double quotes for a shell, then the agent and event words. Only the
// characters a shell still interprets inside double quotes are escaped, so an ordinary path
// gives the same text as before: agents may trust a hook by a hash of its command.
std::string command(const std::filesystem::path& tool, std::string_view agent,
                    std::string_view event);

// A list whose every element is an object; only such a value counts as a list of groups.
bool isListOfObjects(const json& value);

// A group whose "hooks" list of objects holds a "command" string containing the marker.
bool isOwnGroup(const json& group);

// A list of objects holding at least one own group.
bool holdsOwnGroup(const json& value);

// {"hooks": [{"type": "command", "command": command}]}
json ownGroup(const std::string& command);

// The foreign groups of the list in their order, then one fresh own group.
json mergedHookGroups(const std::optional<json>& existing, const std::string& command);

// The list of objects without its own groups.
json foreignGroups(const json& groups);

// Drops the own groups of one event of a "hooks" object: the key goes when nothing remains.
// Values that are not lists of objects stay as they are.
void dropOwnGroups(json& hooks, const std::string& event);

// The document of a file's bytes when they hold a JSON object; none otherwise. Nesting
// deeper than any configuration file needs counts as invalid, so that no later step
// recurses without bound.
std::optional<json> parseObject(std::string_view bytes);

// Pretty-printed with sorted keys and unicode as is; none when a string is not UTF-8.
std::optional<std::string> serialise(const json& document);

}  // namespace bellwick::hookgroups

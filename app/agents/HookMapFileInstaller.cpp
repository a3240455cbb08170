/*
 * Picks the file to edit for an agent whose event map is a whole file, and the hooks that file
 * starts from. hooksFile() settles the path and passes it on with what inheritedHooks() returns,
 * which is the base file's map only when the checks accept it from map to group to entry. Nothing
 * is kept between calls, so each one looks at the disk again.
 */
#include "agents/HookMapFileInstaller.h"

#include <algorithm>
#include <string_view>

#include "agents/HookGroups.h"

namespace bellwick {
namespace {

constexpr std::string_view events[] = {"PreToolUse",       "PostToolUse",  "Notification",
                                       "UserPromptSubmit", "Stop",         "SubagentStop",
                                       "PreCompact",       "SessionStart", "SessionEnd"};
constexpr std::string_view flags[] = {"hooksDisabled", "showHookOutput"};

bool isOneOf(std::span<const std::string_view> names, const std::string& key) {
    return std::find(names.begin(), names.end(), key) != names.end();
}

// An absent key is fine; a present one must have the type.
template <typename Check>
bool optional(const HookDocument& object, const char* key, Check check) {
    auto it = object.find(key);
    return it == object.end() || check(*it);
}

// A timeout passes as a number or as a binary value, which JSON text cannot spell out:
// parseObject() keeps a number like 1.5 as it was written, so it need not arrive as a plain
// number.
bool isEntry(const HookDocument& entry) {
    if (!entry.is_object()) return false;
    auto type = entry.find("type");
    auto command = entry.find("command");
    return type != entry.end() && *type == "command" && command != entry.end() &&
           command->is_string() &&
           optional(entry, "timeout", [](const auto& v) { return v.is_number() || v.is_binary(); });
}

// An empty "hooks" list passes, since all_of holds for no elements; a missing one does not.
bool isGroup(const HookDocument& group) {
    auto isString = [](const auto& v) { return v.is_string(); };
    if (!group.is_object() || !optional(group, "matcher", isString) ||
        !optional(group, "commandRegex", isString))
        return false;
    auto hooks = group.find("hooks");
    return hooks != group.end() && hooks->is_array() &&
           std::all_of(hooks->begin(), hooks->end(), isEntry);
}

// Droid's schema of a hook map; keys it does not know it drops.
bool isAcceptedMap(const HookDocument& map) {
    if (!map.is_object()) return false;
    for (const auto& [key, value] : map.items()) {
        if (isOneOf(events, key)) {
            if (!value.is_array() || !std::all_of(value.begin(), value.end(), isGroup))
                return false;
        } else if (isOneOf(flags, key) && !value.is_boolean()) {
            return false;
        }
    }
    return true;
}

}  // namespace

AgentHookFile HookMapFileInstaller::hooksFile() const {
    Files& files = ports().files;
    auto path = filePath();
    std::string_view shown = row().file;
    // Only a missing file gives way to the older one. One that is there but unreadable keeps its
    // place, so hooks do not land in a second file beside it. When both are missing, the row's own
    // path stands.
    if (!row().olderFile.empty() && files.read(path).status == FileRead::Status::missing) {
        auto older = agentFilePath(row(), row().olderFile, ports());
        if (files.read(older).status != FileRead::Status::missing) {
            path = std::move(older);
            shown = row().olderFile;
        }
    }
    return AgentHookFile(row(), HookFile(files, path), std::string(shown), inheritedHooks());
}

HookDocument HookMapFileInstaller::inheritedHooks() const {
    if (row().baseFile.empty()) return HookDocument::object();
    const auto read = ports().files.read(agentFilePath(row(), row().baseFile, ports()));
    if (read.status != FileRead::Status::ok) return HookDocument::object();
    // Droid allows comments in it, and it is only read here.
    auto root = hookgroups::parseObject(read.bytes, true);
    if (!root) return HookDocument::object();
    auto hooks = root->find("hooks");
    // One bad part drops the whole map: a valid "Stop" list beside "PreToolUse": {} gives an empty
    // object, not the Stop hooks alone.
    if (hooks == root->end() || !isAcceptedMap(*hooks)) return HookDocument::object();
    return *hooks;
}

}  // namespace bellwick

#include "agents/HookGroups.h"

#include <algorithm>

namespace bellwick::hookgroups {
namespace {

constexpr int maximumDepth = 256;

bool nestsTooDeep(std::string_view bytes) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool isOwnEntry(const json& entry) {
    auto it = entry.find("command");
    return it != entry.end() && it->is_string() &&
           it->get_ref<const std::string&>().find(marker) != std::string::npos;
}

}  // namespace

std::string command(const std::filesystem::path& tool, std::string_view agent,
                    std::string_view event) {
    std::string text = "\"";
    for (char c : tool.string()) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') text += '\\';
        text += c;
    }
    text += "\" ";
    text += agent;
    text += ' ';
    text += event;
    return text;
}

bool isListOfObjects(const json& value) {
    return value.is_array() &&
           std::all_of(value.begin(), value.end(), [](const json& e) { return e.is_object(); });
}

bool isOwnGroup(const json& group) {
    if (!group.is_object()) return false;
    auto hooks = group.find("hooks");
    if (hooks == group.end() || !isListOfObjects(*hooks)) return false;
    return std::any_of(hooks->begin(), hooks->end(), isOwnEntry);
}

bool holdsOwnGroup(const json& value) {
    return isListOfObjects(value) && std::any_of(value.begin(), value.end(), isOwnGroup);
}

json ownGroup(const std::string& command) {
    return json{{"hooks", json::array({json{{"type", "command"}, {"command", command}}})}};
}

json foreignGroups(const json& groups) {
    json kept = json::array();
    for (const auto& group : groups)
        if (!isOwnGroup(group)) kept.push_back(group);
    return kept;
}

json mergedHookGroups(const std::optional<json>& existing, const std::string& command) {
    json merged = existing && existing->is_array() ? foreignGroups(*existing) : json::array();
    merged.push_back(ownGroup(command));
    return merged;
}

void dropOwnGroups(json& hooks, const std::string& event) {
    auto it = hooks.find(event);
    if (it == hooks.end() || !isListOfObjects(*it)) return;
    auto kept = foreignGroups(*it);
    if (kept.empty())
        hooks.erase(it);
    else
        *it = std::move(kept);
}

std::optional<json> parseObject(std::string_view bytes) {
    if (nestsTooDeep(bytes)) return std::nullopt;
    try {
        auto document = json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (document.is_discarded() || !document.is_object()) return std::nullopt;
        return document;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> serialise(const json& document) {
    try {
        return document.dump(2);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

}  // namespace bellwick::hookgroups

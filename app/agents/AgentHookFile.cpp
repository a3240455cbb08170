#include "agents/AgentHookFile.h"

#include <algorithm>
#include <vector>

#include "agents/HookGroups.h"

namespace bellwick {

using Status = HookFile::Contents::Status;

namespace {

bool isHooked(const AgentRow& row, const std::string& event) {
    return std::any_of(row.hooks.begin(), row.hooks.end(),
                       [&](const auto& hook) { return hook.event == event; });
}

}  // namespace

AgentHookFile::AgentHookFile(const AgentRow& row, HookFile file)
    : row_(row), file_(std::move(file)), invalid_(InvalidAgentFile{std::string(row.file)}) {}

std::string AgentHookFile::command(const AgentRow& row, const std::filesystem::path& tool,
                                   std::string_view word) {
    return hookgroups::command(tool, row.name, word);
}

HookDocument AgentHookFile::group(const AgentRow& row, const AgentHook& hook,
                                  const std::filesystem::path& tool) {
    const auto text = command(row, tool, hook.word);
    if (hook.matcher.empty() && hook.name.empty() && hook.timeout == 0)
        return hookgroups::ownGroup(text);
    HookDocument entry = HookDocument::object();
    if (!hook.name.empty()) entry["name"] = hook.name;
    entry["type"] = "command";
    entry["command"] = text;
    if (hook.timeout != 0) entry["timeout"] = hook.timeout;
    HookDocument group = HookDocument::object();
    if (!hook.matcher.empty()) group["matcher"] = hook.matcher;
    group["hooks"] = HookDocument::array({std::move(entry)});
    return group;
}

std::string AgentHookFile::snippet(const AgentRow& row, const std::filesystem::path& tool) {
    // Shown, not written: keys sorted, as the window has always shown it.
    nlohmann::json hooks = nlohmann::json::object();
    for (const auto& hook : row.hooks)
        hooks[std::string(hook.event)] =
            nlohmann::json::array({nlohmann::json(group(row, hook, tool))});
    try {
        return nlohmann::json{{"hooks", std::move(hooks)}}.dump(2);
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

HookDocument AgentHookFile::installedDocument(const AgentRow& row, HookDocument root,
                                              const std::filesystem::path& tool) {
    auto found = root.find("hooks");
    HookDocument hooks =
        found != root.end() && found->is_object() ? *found : HookDocument::object();
    if (row.ownsEveryEvent) {
        // Only events that hold own entries are rewritten; the others stay exactly as they were.
        std::vector<std::string> strays;
        for (const auto& [event, value] : hooks.items())
            if (!isHooked(row, event) && hookgroups::holdsOwnEntry(value)) strays.push_back(event);
        for (const auto& event : strays) hookgroups::dropOwnEntries(hooks, event);
    }
    for (const auto& hook : row.hooks) {
        const std::string event(hook.event);
        std::optional<HookDocument> existing;
        if (auto it = hooks.find(event); it != hooks.end() && hookgroups::isListOfObjects(*it))
            existing = *it;
        hooks[event] = hookgroups::mergedHookGroups(existing, group(row, hook, tool));
    }
    root["hooks"] = std::move(hooks);
    return root;
}

std::optional<HookDocument> AgentHookFile::uninstalledDocument(const AgentRow& row,
                                                               HookDocument root) {
    auto found = root.find("hooks");
    if (root.empty() || found == root.end() || !found->is_object()) return std::nullopt;
    std::vector<std::string> events;
    if (row.ownsEveryEvent) {
        for (const auto& [event, value] : found->items()) events.push_back(event);
    } else {
        for (const auto& hook : row.hooks) events.emplace_back(hook.event);
    }
    for (const auto& event : events) hookgroups::dropOwnEntries(*found, event);
    if (found->empty()) root.erase(found);
    return root;
}

bool AgentHookFile::hasOwnGroups(const AgentRow& row, const HookDocument& root) {
    auto hooks = root.find("hooks");
    if (hooks == root.end() || !hooks->is_object()) return false;
    for (const auto& hook : row.hooks)
        if (auto it = hooks->find(std::string(hook.event));
            it != hooks->end() && hookgroups::holdsOwnEntry(*it))
            return true;
    return false;
}

HookResult AgentHookFile::install(const std::filesystem::path& tool) const {
    auto contents = file_.read();
    switch (contents.status) {
        case Status::unreadable:
            // Never replace what we could not read: the user's hooks would be lost.
            return PlatformError{contents.error, file_.path()};
        case Status::invalid:
            return invalid_;
        case Status::missing:
        case Status::empty:
        case Status::object:
            break;
    }
    auto document = installedDocument(row_, contents.root, tool);
    // An unchanged file is left alone, and so is its backup: that keeps the user's original.
    if (contents.status == Status::object && hookgroups::sameDocument(document, contents.root))
        return std::nullopt;
    if (contents.status != Status::missing) (void)file_.backUp(contents.bytes);
    return file_.write(document);
}

HookResult AgentHookFile::uninstall() const {
    auto contents = file_.read();
    switch (contents.status) {
        case Status::missing:
            return std::nullopt;
        case Status::unreadable:
            return PlatformError{contents.error, file_.path()};
        case Status::empty:
        case Status::invalid:
            return invalid_;
        case Status::object:
            break;
    }
    auto document = uninstalledDocument(row_, contents.root);
    if (!document || hookgroups::sameDocument(*document, contents.root)) return std::nullopt;
    return file_.write(*document);
}

HookPresence AgentHookFile::presence() const {
    auto contents = file_.read();
    switch (contents.status) {
        case Status::missing:
        case Status::empty:
            return {};
        case Status::unreadable:
            return {false, PlatformError{contents.error, file_.path()}};
        case Status::invalid:
            return {false, invalid_};
        case Status::object:
            break;
    }
    return {hasOwnGroups(row_, contents.root), std::nullopt};
}

}  // namespace bellwick

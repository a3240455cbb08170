#include "agents/AgentHookFile.h"

#include <algorithm>
#include <vector>

#include "agents/HookGroups.h"

namespace bellwick {

using nlohmann::json;
using Status = HookFile::Contents::Status;

namespace {

bool isHooked(const AgentHookFile::Layout& layout, const std::string& event) {
    return std::any_of(layout.hooks.begin(), layout.hooks.end(),
                       [&](const auto& hook) { return hook.event == event; });
}

}  // namespace

AgentHookFile::AgentHookFile(const Layout& layout, HookFile file, HookError invalid)
    : layout_(layout), file_(std::move(file)), invalid_(std::move(invalid)) {}

std::string AgentHookFile::command(const Layout& layout, const std::filesystem::path& tool,
                                   std::string_view word) {
    return hookgroups::command(tool, layout.agent, word);
}

std::string AgentHookFile::snippet(const Layout& layout, const std::filesystem::path& tool) {
    json hooks = json::object();
    for (const auto& hook : layout.hooks)
        hooks[std::string(hook.event)] =
            json::array({hookgroups::ownGroup(command(layout, tool, hook.word))});
    return hookgroups::serialise(json{{"hooks", std::move(hooks)}}).value_or(std::string());
}

json AgentHookFile::installedDocument(const Layout& layout, json root,
                                      const std::filesystem::path& tool) {
    auto found = root.find("hooks");
    json hooks = found != root.end() && found->is_object() ? *found : json::object();
    if (layout.ownsEveryEvent) {
        // Only events that hold own groups are rewritten; the others stay exactly as they were.
        std::vector<std::string> strays;
        for (const auto& [event, value] : hooks.items())
            if (!isHooked(layout, event) && hookgroups::holdsOwnGroup(value))
                strays.push_back(event);
        for (const auto& event : strays) hookgroups::dropOwnGroups(hooks, event);
    }
    for (const auto& hook : layout.hooks) {
        const std::string event(hook.event);
        std::optional<json> existing;
        if (auto it = hooks.find(event); it != hooks.end() && hookgroups::isListOfObjects(*it))
            existing = *it;
        hooks[event] = hookgroups::mergedHookGroups(existing, command(layout, tool, hook.word));
    }
    root["hooks"] = std::move(hooks);
    return root;
}

std::optional<json> AgentHookFile::uninstalledDocument(const Layout& layout, json root) {
    auto found = root.find("hooks");
    if (root.empty() || found == root.end() || !found->is_object()) return std::nullopt;
    std::vector<std::string> events;
    if (layout.ownsEveryEvent) {
        for (const auto& [event, value] : found->items()) events.push_back(event);
    } else {
        for (const auto& hook : layout.hooks) events.emplace_back(hook.event);
    }
    for (const auto& event : events) hookgroups::dropOwnGroups(*found, event);
    if (found->empty()) root.erase(found);
    return root;
}

bool AgentHookFile::hasOwnGroups(const Layout& layout, const json& root) {
    auto hooks = root.find("hooks");
    if (hooks == root.end() || !hooks->is_object()) return false;
    for (const auto& hook : layout.hooks)
        if (auto it = hooks->find(std::string(hook.event));
            it != hooks->end() && hookgroups::holdsOwnGroup(*it))
            return true;
    return false;
}

HookResult AgentHookFile::install(const std::filesystem::path& tool) const {
    auto contents = file_.read();
    if (contents.status != Status::missing && contents.status != Status::unreadable)
        file_.backUp(contents.bytes);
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
    return file_.write(installedDocument(layout_, std::move(contents.root), tool));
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
    auto document = uninstalledDocument(layout_, std::move(contents.root));
    if (!document) return std::nullopt;
    return file_.write(*document);
}

bool AgentHookFile::isInstalled() const {
    auto contents = file_.read();
    return contents.status == Status::object && hasOwnGroups(layout_, contents.root);
}

}  // namespace bellwick

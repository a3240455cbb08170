#include "agents/ClaudeHookInstaller.h"

#include "agents/HookGroups.h"

namespace bellwick {

using nlohmann::json;
using Status = HookFile::Contents::Status;

ClaudeHookInstaller::ClaudeHookInstaller(const FileLocations& locations, Files& files)
    : locations_(locations), files_(files), tool_(locations) {}

std::filesystem::path ClaudeHookInstaller::settingsPath() const {
    return locations_.home() / ".claude" / "settings.json";
}

HookFile ClaudeHookInstaller::settingsFile() const { return HookFile(files_, settingsPath()); }

std::string ClaudeHookInstaller::hookCommand(const std::filesystem::path& tool,
                                             std::string_view event) {
    return hookgroups::command(tool, "claude", event);
}

std::string ClaudeHookInstaller::hookCommand(std::string_view event) const {
    return hookCommand(tool_.installedPath(), event);
}

json ClaudeHookInstaller::mergedHookGroups(const std::optional<json>& existing,
                                           const std::string& command) {
    return hookgroups::mergedHookGroups(existing, command);
}

HookResult ClaudeHookInstaller::installHelper() { return tool_.install(); }

json ClaudeHookInstaller::installedDocument(json root, const std::filesystem::path& tool) {
    auto found = root.find("hooks");
    json hooks = found != root.end() && found->is_object() ? *found : json::object();
    for (auto [event, word] :
         {std::pair{"Stop", "done"}, std::pair{"Notification", "notification"}}) {
        std::optional<json> existing;
        if (auto it = hooks.find(event); it != hooks.end() && hookgroups::isListOfObjects(*it))
            existing = *it;
        hooks[event] = hookgroups::mergedHookGroups(existing, hookCommand(tool, word));
    }
    root["hooks"] = std::move(hooks);
    return root;
}

std::optional<json> ClaudeHookInstaller::uninstalledDocument(json root) {
    auto found = root.find("hooks");
    if (root.empty() || found == root.end() || !found->is_object()) return std::nullopt;
    hookgroups::dropOwnGroups(*found, "Stop");
    hookgroups::dropOwnGroups(*found, "Notification");
    if (found->empty()) root.erase(found);
    return root;
}

bool ClaudeHookInstaller::hasOwnGroups(const json& root) {
    auto hooks = root.find("hooks");
    if (hooks == root.end() || !hooks->is_object()) return false;
    for (const char* event : {"Stop", "Notification"})
        if (auto it = hooks->find(event); it != hooks->end() && hookgroups::holdsOwnGroup(*it))
            return true;
    return false;
}

HookResult ClaudeHookInstaller::install() {
    if (auto error = installHelper()) return error;
    const auto file = settingsFile();
    auto contents = file.read();
    if (contents.status != Status::missing && contents.status != Status::unreadable)
        file.backUp(contents.bytes);
    switch (contents.status) {
        case Status::unreadable:
            // Never replace what we could not read: the user's hooks would be lost.
            return PlatformError{contents.error, file.path()};
        case Status::invalid:
            return ClaudeHookError::settingsUnreadable;
        case Status::missing:
        case Status::empty:
        case Status::object:
            break;
    }
    return file.write(installedDocument(std::move(contents.root), tool_.installedPath()));
}

HookResult ClaudeHookInstaller::uninstall() {
    const auto file = settingsFile();
    auto contents = file.read();
    switch (contents.status) {
        case Status::missing:
            return std::nullopt;
        case Status::unreadable:
            return PlatformError{contents.error, file.path()};
        case Status::empty:
        case Status::invalid:
            return ClaudeHookError::settingsUnreadable;
        case Status::object:
            break;
    }
    auto document = uninstalledDocument(std::move(contents.root));
    if (!document) return std::nullopt;
    return file.write(*document);
}

bool ClaudeHookInstaller::isInstalled() const {
    auto contents = settingsFile().read();
    return contents.status == Status::object && hasOwnGroups(contents.root);
}

std::string ClaudeHookInstaller::hooksSnippet() const {
    json snippet = {
        {"hooks",
         {{"Stop", json::array({hookgroups::ownGroup(hookCommand("done"))})},
          {"Notification", json::array({hookgroups::ownGroup(hookCommand("notification"))})}}}};
    return hookgroups::serialise(snippet).value_or(std::string());
}

}  // namespace bellwick

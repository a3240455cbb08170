#include "agents/CodexHookInstaller.h"

#include <algorithm>
#include <vector>

#include "agents/HookGroups.h"
#include "settings/SettingsStore.h"

namespace bellwick {

using nlohmann::json;
using Status = HookFile::Contents::Status;

namespace {

constexpr std::pair<std::string_view, std::string_view> eventWords[] = {
    {"Stop", "done"}, {"PermissionRequest", "needs_you"}};

bool isOwnEvent(const std::string& event) {
    return std::find(CodexHookInstaller::events.begin(), CodexHookInstaller::events.end(), event) !=
           CodexHookInstaller::events.end();
}

}  // namespace

CodexHookInstaller::CodexHookInstaller(const FileLocations& locations, Files& files,
                                       SettingsStore& store)
    : locations_(locations), files_(files), store_(store), tool_(locations) {}

std::filesystem::path CodexHookInstaller::hooksPath() const {
    return locations_.home() / ".codex" / "hooks.json";
}

HookFile CodexHookInstaller::hooksFile() const { return HookFile(files_, hooksPath()); }

std::string CodexHookInstaller::hookCommand(const std::filesystem::path& tool,
                                            std::string_view event) {
    return hookgroups::command(tool, "codex", event);
}

std::string CodexHookInstaller::hookCommand(std::string_view event) const {
    return hookCommand(tool_.installedPath(), event);
}

json CodexHookInstaller::installedDocument(json root, const std::filesystem::path& tool) {
    auto found = root.find("hooks");
    json hooks = found != root.end() && found->is_object() ? *found : json::object();
    // Imported entries may sit under events Codex does not send us; they would call the
    // tool with the wrong agent word.
    std::vector<std::string> others;
    for (const auto& [event, value] : hooks.items())
        if (!isOwnEvent(event) && hookgroups::holdsOwnGroup(value)) others.push_back(event);
    for (const auto& event : others) hookgroups::dropOwnGroups(hooks, event);
    for (auto [event, word] : eventWords) {
        const std::string key(event);
        std::optional<json> existing;
        if (auto it = hooks.find(key); it != hooks.end() && hookgroups::isListOfObjects(*it))
            existing = *it;
        hooks[key] = hookgroups::mergedHookGroups(existing, hookCommand(tool, word));
    }
    root["hooks"] = std::move(hooks);
    return root;
}

std::optional<json> CodexHookInstaller::uninstalledDocument(json root) {
    auto found = root.find("hooks");
    if (root.empty() || found == root.end() || !found->is_object()) return std::nullopt;
    std::vector<std::string> keys;
    for (const auto& [event, value] : found->items()) keys.push_back(event);
    for (const auto& event : keys) hookgroups::dropOwnGroups(*found, event);
    if (found->empty()) root.erase(found);
    return root;
}

bool CodexHookInstaller::hasOwnGroups(const json& root) {
    auto hooks = root.find("hooks");
    if (hooks == root.end() || !hooks->is_object()) return false;
    for (auto event : events)
        if (auto it = hooks->find(std::string(event));
            it != hooks->end() && hookgroups::holdsOwnGroup(*it))
            return true;
    return false;
}

HookResult CodexHookInstaller::install() {
    if (auto error = tool_.install()) return error;
    const auto file = hooksFile();
    auto contents = file.read();
    if (contents.status != Status::missing && contents.status != Status::unreadable)
        file.backUp(contents.bytes);
    switch (contents.status) {
        case Status::unreadable:
            // Never replace what we could not read: the user's hooks would be lost.
            return PlatformError{contents.error, file.path()};
        case Status::invalid:
            return CodexHookError::hooksUnreadable;
        case Status::missing:
        case Status::empty:
        case Status::object:
            break;
    }
    return file.write(installedDocument(std::move(contents.root), tool_.installedPath()));
}

HookResult CodexHookInstaller::uninstall() {
    const auto file = hooksFile();
    auto contents = file.read();
    switch (contents.status) {
        case Status::missing:
            return std::nullopt;
        case Status::unreadable:
            return PlatformError{contents.error, file.path()};
        case Status::empty:
        case Status::invalid:
            return CodexHookError::hooksUnreadable;
        case Status::object:
            break;
    }
    auto document = uninstalledDocument(std::move(contents.root));
    if (!document) return std::nullopt;
    return file.write(*document);
}

bool CodexHookInstaller::isInstalled() const {
    auto contents = hooksFile().read();
    return contents.status == Status::object && hasOwnGroups(contents.root);
}

HookResult CodexHookInstaller::syncWithSettings() {
    const bool present = isInstalled();
    if (present != store_.codexAgentEnabled()) {
        store_.codexAgentEnabled = present;
        store_.scheduleSave();
    }
    if (store_.codexAgentEnabled()) return install();
    return std::nullopt;
}

std::string CodexHookInstaller::hooksSnippet() const {
    json snippet = {
        {"hooks",
         {{"Stop", json::array({hookgroups::ownGroup(hookCommand("done"))})},
          {"PermissionRequest", json::array({hookgroups::ownGroup(hookCommand("needs_you"))})}}}};
    return hookgroups::serialise(snippet).value_or(std::string());
}

}  // namespace bellwick

#include "agents/ClaudeHookInstaller.h"

#include "agents/HookGroups.h"

namespace bellwick {

namespace {

// Neither row sets a matcher, name or timeout, so both get the plain group. A Stop hook runs the
// command built from the tool path, "claude" and "done".
constexpr AgentHookFile::EventWord hooks[] = {{"Stop", "done"}, {"Notification", "notification"}};
constexpr AgentHookFile::Layout layout{"claude", hooks};

}  // namespace

ClaudeHookInstaller::ClaudeHookInstaller(const FileLocations& locations, Files& files)
    : locations_(locations), files_(files), tool_(locations) {}

std::filesystem::path ClaudeHookInstaller::settingsPath() const {
    return locations_.home() / ".claude" / "settings.json";
}

AgentHookFile ClaudeHookInstaller::settingsFile() const {
    return AgentHookFile(layout, HookFile(files_, settingsPath()),
                         InvalidAgentFile{"~/.claude/settings.json"});
}

std::string ClaudeHookInstaller::hookCommand(const std::filesystem::path& tool,
                                             std::string_view event) {
    return AgentHookFile::command(layout, tool, event);
}

std::string ClaudeHookInstaller::hookCommand(std::string_view event) const {
    return hookCommand(tool_.installedPath(), event);
}

HookDocument ClaudeHookInstaller::mergedHookGroups(const std::optional<HookDocument>& existing,
                                                   const std::string& command) {
    return hookgroups::mergedHookGroups(existing, command);
}

HookResult ClaudeHookInstaller::installHelper() { return tool_.install(); }

HookDocument ClaudeHookInstaller::installedDocument(HookDocument root,
                                                    const std::filesystem::path& tool) {
    return AgentHookFile::installedDocument(layout, std::move(root), tool);
}

std::optional<HookDocument> ClaudeHookInstaller::uninstalledDocument(HookDocument root) {
    return AgentHookFile::uninstalledDocument(layout, std::move(root));
}

bool ClaudeHookInstaller::hasOwnGroups(const HookDocument& root) {
    return AgentHookFile::hasOwnGroups(layout, root);
}

HookResult ClaudeHookInstaller::install() {
    // The tool goes first, so that a failure here leaves the settings without new entries pointing
    // at a tool that was not put in place.
    if (auto error = installHelper()) return error;
    return settingsFile().install(tool_.installedPath());
}

HookResult ClaudeHookInstaller::uninstall() { return settingsFile().uninstall(); }

bool ClaudeHookInstaller::isInstalled() const { return settingsFile().isInstalled(); }

std::string ClaudeHookInstaller::hooksSnippet() const {
    return AgentHookFile::snippet(layout, tool_.installedPath());
}

}  // namespace bellwick

#include "agents/CodexHookInstaller.h"

#include "settings/SettingsStore.h"

namespace bellwick {

namespace {

// The events come from the public array by index, so reordering that array would swap the words:
// events[0] must stay the one that means done.
constexpr AgentHookFile::EventWord hooks[] = {{CodexHookInstaller::events[0], "done"},
                                              {CodexHookInstaller::events[1], "needs_you"}};
// Codex may import Claude Code's hooks under any event, so removal covers every event.
constexpr AgentHookFile::Layout layout{"codex", hooks, true};

}  // namespace

CodexHookInstaller::CodexHookInstaller(const FileLocations& locations, Files& files,
                                       SettingsStore& store, Log* log)
    : locations_(locations), files_(files), store_(store), log_(log), tool_(locations) {}

std::filesystem::path CodexHookInstaller::hooksPath() const {
    return locations_.home() / ".codex" / "hooks.json";
}

AgentHookFile CodexHookInstaller::hooksFile() const {
    return AgentHookFile(layout, HookFile(files_, hooksPath()),
                         InvalidAgentFile{"~/.codex/hooks.json"});
}

std::string CodexHookInstaller::hookCommand(const std::filesystem::path& tool,
                                            std::string_view event) {
    return AgentHookFile::command(layout, tool, event);
}

std::string CodexHookInstaller::hookCommand(std::string_view event) const {
    return hookCommand(tool_.installedPath(), event);
}

HookDocument CodexHookInstaller::installedDocument(HookDocument root,
                                                   const std::filesystem::path& tool) {
    return AgentHookFile::installedDocument(layout, std::move(root), tool);
}

std::optional<HookDocument> CodexHookInstaller::uninstalledDocument(HookDocument root) {
    return AgentHookFile::uninstalledDocument(layout, std::move(root));
}

bool CodexHookInstaller::hasOwnGroups(const HookDocument& root) {
    return AgentHookFile::hasOwnGroups(layout, root);
}

HookResult CodexHookInstaller::install() {
    // A failed tool installation ends here, before the hooks file is read or changed.
    if (auto error = tool_.install()) return error;
    return hooksFile().install(tool_.installedPath());
}

HookResult CodexHookInstaller::uninstall() { return hooksFile().uninstall(); }

bool CodexHookInstaller::isInstalled() const { return hooksFile().isInstalled(); }

// The file wins over the setting. Entries present with the switch off turn it on, save and
// reinstall; entries absent with the switch on turn it off, save and stop. When both are on, only
// the reinstall runs, and when both are off nothing happens.
HookResult CodexHookInstaller::syncWithSettings() {
    const auto [present, error] = hooksFile().presence();
    if (error) {
        // Switching off here would drop hooks we merely failed to see.
        if (!store_.codexAgentEnabled()) return std::nullopt;
        if (log_) {
            // A null platform error means the file was read but did not parse to an object, which
            // picks the second wording.
            const auto* platform = error->platform();
            log_->write("Bellwick: Codex hooks not synced, " + hooksPath().string() +
                        (platform ? " cannot be read: " + platform->code.message()
                                  : std::string(" holds no JSON object")) +
                        "; the Codex switch stays on");
        }
        return error;
    }
    if (present != store_.codexAgentEnabled()) {
        store_.codexAgentEnabled = present;
        store_.scheduleSave();
    }
    // Reads the switch again, since it may just have changed. Reinstalling brings entries up to
    // the current tool path, and a file that already matches is not rewritten.
    if (store_.codexAgentEnabled()) return install();
    return std::nullopt;
}

std::string CodexHookInstaller::hooksSnippet() const {
    return AgentHookFile::snippet(layout, tool_.installedPath());
}

}  // namespace bellwick

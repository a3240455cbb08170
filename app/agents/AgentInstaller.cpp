/*
 * Works out where an agent's configuration file lies and brings its hooks in line with the
 * settings at sync time. Paths in the table start with "~/" and are resolved through the ports;
 * syncWithSettings() then either installs or switches the agent off, depending on the row's sync
 * mode and on what presence() finds.
 */
#include "agents/AgentInstaller.h"

#include "agents/AgentTable.h"
#include "agents/HookFile.h"
#include "settings/SettingsStore.h"

namespace bellwick {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view homePrefix = "~/";
constexpr std::string_view configPrefix = "~/.config/";

}  // namespace

fs::path agentFilePath(const AgentRow& row, const AgentPorts& ports) {
    return agentFilePath(row, row.file, ports);
}

fs::path agentFilePath(const AgentRow& row, std::string_view file, const AgentPorts& ports) {
    // A path without the "~/" prefix is taken as it stands, and the folder variable is not
    // consulted.
    if (!file.starts_with(homePrefix)) return fs::path(file);
    if (!row.folderVariable.empty() && ports.environment) {
        if (auto value = ports.environment(row.folderVariable); value && !value->empty()) {
            const fs::path folder(*value);
            const fs::path known(file);
            if (folder.is_absolute() && known.parent_path().parent_path() != "~")
                return folder / known.parent_path().filename() / known.filename();
        }
    }
    // Tested before the plain home case, since "~/.config/" also starts with "~/".
    // "~/.config/a/b.json" becomes configHome() / "a/b.json", which follows a relocated config
    // folder.
    if (file.starts_with(configPrefix))
        return ports.locations.configHome() / file.substr(configPrefix.size());
    return ports.locations.home() / file.substr(homePrefix.size());
}

// The tool is built from the ports_ member, as the parameter has been moved from by then; ports_
// must therefore be declared before tool_.
AgentInstaller::AgentInstaller(const AgentRow& row, AgentPorts ports)
    : row_(row), ports_(std::move(ports)), tool_(ports_.locations, ports_.files) {}

fs::path AgentInstaller::filePath() const { return agentFilePath(row_, ports_); }

fs::path AgentInstaller::backupPath() const {
    return HookFile(ports_.files, filePath()).backupPath();
}

HookResult AgentInstaller::syncWithSettings(SettingsStore& store) {
    auto& agentSwitch = store.*row_.agentSwitch;
    if (!agentSwitch()) return std::nullopt;
    // In this mode the switch wins: entries missing from the file are written again without asking
    // presence().
    if (row_.sync == AgentSync::keepSwitch) return install();
    auto [installed, error] = presence();
    // Switching off here would drop hooks we merely failed to see.
    if (error) return error;
    // In the other mode, entries gone from the file turn the agent off instead of being put back.
    if (!installed) {
        agentSwitch = false;
        store.scheduleSave();
        return std::nullopt;
    }
    // Entries that are present are still installed again, which brings them up to the current tool
    // path.
    return install();
}

}  // namespace bellwick

/*
 * Runs the installer, then brings the stored switch into line: an error returns before the store
 * is touched, and an unchanged switch schedules no save.
 */
#include "agents/AgentSwitch.h"

#include "agents/AgentTable.h"
#include "settings/SettingsStore.h"

namespace bellwick {

HookResult switchAgent(AgentInstaller& installer, SettingsStore& store, bool on) {
    if (HookResult error = on ? installer.install() : installer.uninstall()) return error;
    auto& agentSwitch = store.*installer.row().agentSwitch;
    if (agentSwitch.get() != on) {
        agentSwitch = on;
        store.scheduleSave();
    }
    return std::nullopt;
}

}  // namespace bellwick

/*
 * Lets the hooks file decide the agent's switch: presence() is read first, its answer is copied
 * into the stored setting, and install() then rewrites the entries if the switch is on. A read
 * error ends the sync before either is touched.
 */
#include "agents/AdoptingHooksFileInstaller.h"

#include "settings/SettingsStore.h"

namespace bellwick {

HookResult AdoptingHooksFileInstaller::syncWithSettings(SettingsStore& store) {
    auto& agentSwitch = store.*row().agentSwitch;
    const auto [present, error] = presence();
    if (error) {
        // Switching off here would drop hooks we merely failed to see.
        if (!agentSwitch()) return std::nullopt;
        if (Log* log = ports().log) {
            const auto* platform = error->platform();
            log->write("Bellwick: " + std::string(row().displayName) + " hooks not synced, " +
                       filePath().string() +
                       (platform ? " cannot be read: " + platform->code.message()
                                 : std::string(" holds no JSON object")) +
                       "; the " + std::string(row().displayName) + " switch stays on");
        }
        return error;
    }
    // The save is scheduled only when the value differs, so a sync that agrees with the file
    // leaves the settings alone.
    if (present != agentSwitch()) {
        agentSwitch = present;
        store.scheduleSave();
    }
    if (agentSwitch()) return install();
    return std::nullopt;
}

}  // namespace bellwick

/*
 * Carries out the command line's requests inside the running app, fetching the store, installers
 * and player through `parts_` at each call. Failures come back as a reason in words, and an empty
 * outcome means success.
 */
#include "shell/cli/AppCommands.h"

#include "agents/AgentSwitch.h"
#include "settings/SoundByKey.h"

namespace bellwick {

RunningApp::Outcome AppCommands::setAgentEnabled(std::string_view agent, bool on) {
    AgentInstallers& agents = parts_.agents();
    AgentInstaller* installer = agents.find(agent);
    if (!installer) return "no agent named '" + std::string(agent) + "'";
    SettingsStore& store = parts_.store();
    // An error returns before the save, so only a completed switch is written out here.
    if (HookResult error = switchAgent(*installer, store, on)) return error->description();
    store.saveNow();
    return std::nullopt;
}

std::map<std::string, bool> AppCommands::agentSwitches() {
    SettingsStore& store = parts_.store();
    std::map<std::string, bool> switches;
    // Each row carries a pointer to its own member of the settings store, so no agent is named
    // here.
    for (const AgentRow& row : parts_.agents().rows())
        switches[std::string(row.name)] = (store.*row.agentSwitch).get();
    return switches;
}

RunningApp::Outcome AppCommands::play(std::string_view soundKey) {
    SettingsStore& store = parts_.store();
    // Mute is checked before the key is looked up, so an unknown key is answered with the mute
    // reason while muted.
    if (store.globalMute()) return "all sounds are muted (bellwick unmute lets them play)";
    if (!playSoundOfKey(parts_.player(), store, soundKey))
        return "no sound for '" + std::string(soundKey) + "'";
    return std::nullopt;
}

void AppCommands::setMuted(bool muted) {
    SettingsStore& store = parts_.store();
    store.globalMute = muted;
    store.saveNow();
}

}  // namespace bellwick

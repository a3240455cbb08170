#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "agents/AgentInstallers.h"
#include "settings/PlayRule.h"
#include "settings/SettingsStore.h"
#include "shell/cli/RunningApp.h"

namespace bellwick {

// What the running app does when the command line asks: the same installers, settings and
// sound player its windows and monitors use. Each change is saved at once, so that a command
// run next reads what this one did.
class AppCommands {
  public:
    struct Parts {
        std::function<SettingsStore&()> store;
        std::function<AgentInstallers&()> agents;
        std::function<SoundRequests&()> player;
    };

    explicit AppCommands(Parts parts) : parts_(std::move(parts)) {}

    RunningApp::Outcome setAgentEnabled(std::string_view agent, bool on);
    std::map<std::string, bool> agentSwitches();
    // Plays the sound of a default sound key; held back while muted.
    RunningApp::Outcome play(std::string_view soundKey);
    void setMuted(bool muted);

  private:
    Parts parts_;
};

}  // namespace bellwick

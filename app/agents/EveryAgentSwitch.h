#pragma once

#include <vector>

#include "agents/AgentInstallers.h"

namespace bellwick {

// One switch for every agent, as the tray's "Agents" item offers it.
class EveryAgentSwitch {
  public:
    struct Failure {
        const AgentRow& agent;
        HookError error;
    };

    EveryAgentSwitch(AgentInstallers& agents, SettingsStore& store);

    // On while any agent is on.
    bool isOn() const;
    // While any agent is on, switches every agent that is on off, each through its installer,
    // and remembers them; otherwise brings back the ones remembered (the first agent of the
    // table, Claude Code, when none are). An agent whose installer fails keeps its switch and
    // is reported; one that could not come back stays remembered.
    std::vector<Failure> toggle();

  private:
    std::vector<Failure> switchOff();
    std::vector<Failure> switchOn();

    AgentInstallers& agents_;
    SettingsStore& store_;
};

}  // namespace bellwick

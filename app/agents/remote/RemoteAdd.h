#pragma once

#include <span>

#include "agents/AgentTable.h"
#include "agents/remote/RemoteHostName.h"
#include "agents/remote/RemoteSetupPorts.h"

namespace bellwick {

// `bellwick remote add HOST`: with the user's own ssh, checks the host can run the hook tool,
// copies the tool to its ~/.bellwick/bin, registers the hooks of the agents asked for in the
// host's agent files by the same installers and rules as on this desktop, and has ssh forward
// the host's ~/.bellwick/agent.sock to this desktop's agent socket. Each step is said as it
// goes; what it changed is recorded, so `remote remove` can undo exactly that.
class RemoteAdd {
  public:
    RemoteAdd(const RemoteSetupPorts& ports, RemoteSteps& steps) : ports_(ports), steps_(steps) {}

    // True when every step went through.
    bool run(const RemoteHostName& host, std::span<const AgentRow* const> agents);

  private:
    const RemoteSetupPorts& ports_;
    RemoteSteps& steps_;
};

}  // namespace bellwick

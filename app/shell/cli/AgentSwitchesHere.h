#pragma once

#include <functional>

#include "agents/AgentTable.h"
#include "shell/cli/CommandContext.h"

namespace bellwick {

// Whether each agent's switch is on on this desktop: as the running app has it when there is
// one, as the stored settings say otherwise. The app is asked once.
std::function<bool(const AgentRow& row)> agentSwitchesHere(CommandContext& context);

}  // namespace bellwick

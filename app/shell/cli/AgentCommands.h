#pragma once

#include <span>
#include <string>

#include "shell/cli/CommandContext.h"

namespace bellwick {

// "agents": each agent with its switch, its file and whether the hooks are in place.
// "agents on|off NAME": the agent's switch, through the running app when there is one,
// otherwise on its files and the stored settings with the same installer.
int runAgentsCommand(CommandContext& context, std::span<const std::string> arguments);

}  // namespace bellwick

#pragma once

#include <span>
#include <string>

#include "shell/cli/CommandContext.h"

namespace bellwick {

// "remote add HOST [--agents NAME,...]": sets a machine up, with the user's own ssh, so its
// agents' events reach this desktop.
int runRemoteAddCommand(CommandContext& context, std::span<const std::string> arguments);
// "remote test HOST": runs the hook tool there and says whether its event arrived here.
int runRemoteTestCommand(CommandContext& context, std::span<const std::string> arguments);
// "remote remove HOST [--local-only]": undoes what add did, on both ends.
int runRemoteRemoveCommand(CommandContext& context, std::span<const std::string> arguments);
// "remote list": each host set up, its agents, its forwarding and when it last spoke.
int runRemoteListCommand(CommandContext& context, std::span<const std::string> arguments);

}  // namespace bellwick

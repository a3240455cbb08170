#pragma once

#include <span>
#include <string>

#include "shell/cli/CommandContext.h"

namespace bellwick {

// "remote container": the bind mount and the variable that let a container's hook tool reach
// this desktop's agent socket, for docker run / podman run and for a devcontainer.json.
int runContainerCommand(CommandContext& context, std::span<const std::string> arguments);

}  // namespace bellwick

#pragma once

#include <span>
#include <string>

#include "shell/cli/CommandContext.h"

namespace bellwick {

// "play AGENT EVENT", "play TRIGGER": the running app plays that sound, by the play rule.
int runPlayCommand(CommandContext& context, std::span<const std::string> arguments);
// "mute", "unmute": the global mute, in the running app or in the stored settings.
int runMuteCommand(CommandContext& context, std::span<const std::string> arguments);
int runUnmuteCommand(CommandContext& context, std::span<const std::string> arguments);

}  // namespace bellwick

#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "agents/AgentInstallers.h"
#include "platform/Defaults.h"
#include "platform/FileLocations.h"
#include "shell/cli/RunningApp.h"

namespace bellwick {

// What a command of the command line reaches: its output, the running app, and, for when no
// app runs, the agents' files and the stored settings themselves (each made on first use).
struct CommandContext {
    std::ostream& out;
    std::ostream& err;
    RunningApp& app;
    std::function<AgentInstallers&()> agents;
    std::function<Defaults&()> settings;
    const FileLocations& locations;
    // Where the running app's agent socket is; none without a runtime folder.
    std::optional<std::filesystem::path> agentSocket;
};

// Exit statuses.
enum CommandStatus : int { succeeded = 0, failed = 1, badUsage = 2 };

}  // namespace bellwick

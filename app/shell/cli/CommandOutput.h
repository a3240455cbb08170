#pragma once

#include <string>

#include "shell/cli/CommandContext.h"

namespace bellwick {

// "bellwick: <message>" on standard error; the status for bad usage or a failed action.
int usageError(CommandContext& context, const std::string& message);
int failure(CommandContext& context, const std::string& message);

// The path with the home folder written as "~".
std::string shownPath(const std::filesystem::path& path, const FileLocations& locations);

}  // namespace bellwick

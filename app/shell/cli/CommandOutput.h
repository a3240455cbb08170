#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "shell/cli/CommandContext.h"

namespace bellwick {

// "bellwick: <message>" on standard error; the status for bad usage or a failed action.
int usageError(CommandContext& context, const std::string& message);
int failure(CommandContext& context, const std::string& message);

// Lines of words in columns two blanks apart, the first line the headings.
void printColumns(std::ostream& out, const std::vector<std::vector<std::string>>& lines);

// The path with the home folder written as "~".
std::string shownPath(const std::filesystem::path& path, const FileLocations& locations);

}  // namespace bellwick

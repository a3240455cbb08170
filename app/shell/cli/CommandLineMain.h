#pragma once

#include <string>
#include <vector>

namespace bellwick {

// Runs a command of the command line (`bellwick agents`, ...) in this process: no display, no
// tray, only the session bus to reach a running Bellwick. Its exit status.
int runCommandLine(const std::vector<std::string>& arguments, int argc, char** argv);

}  // namespace bellwick

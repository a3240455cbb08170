#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentEvent.h"

namespace bellwick {

// What the tool appends to its signal as a{ss}: "pid", the agent process that ran it, and
// "ancestors", that process's forebears (decimal, nearest first, separated by spaces);
// "project", the last name of the working folder (the input's "cwd" when it has one); and,
// when the input was read, "session" and "message". Each value within its bound and valid
// UTF-8, as the bus wants it; empty values are left out.
AgentEventFields hookContext(int parentPid, const std::vector<int>& ancestors,
                             std::string_view workingFolder,
                             const std::optional<std::string>& input);

}  // namespace bellwick

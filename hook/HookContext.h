#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentEventContext.h"

namespace bellwick {

// What the tool tells of the event, once, for whichever way out it takes: the machine; the
// project, the last name of the working folder (the input's "cwd" when it has one); when the
// input was read, the session, the message and whether it is the agent's reminder that it still
// waits; and the agent process that ran the tool with its forebears (none for an orphan, whose
// parent is the first process). Each text value within its bound.
AgentEventContext hookContext(std::string_view host, int parentPid,
                              const std::vector<int>& ancestors, std::string_view workingFolder,
                              const std::optional<std::string>& input);

// The context as the bus signal's a{ss}: "host", "project", "session", "message", "reminder"
// ("1", for a reminder only), then "pid", "ancestors" (decimal, nearest first, separated by
// spaces) and "pidns", the namespace the ids are in, when there is a pid. Empty values are left
// out; every value is valid UTF-8, as the bus wants it.
AgentEventFields busFields(const AgentEventContext& context, std::string_view pidNamespace);

}  // namespace bellwick

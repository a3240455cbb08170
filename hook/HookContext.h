#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "agents/AgentEventContext.h"

namespace bellwick {

// What a line on the agent socket says beside agent and event: the machine, the project (the
// working folder's last name), and, when the hook input was read, the session, the message and
// whether it is the agent's reminder that it still waits.
// The input's own "cwd" names the project folder when it has one.
AgentEventContext hookContext(std::string_view host, std::string_view workingFolder,
                              const std::optional<std::string>& input);

}  // namespace bellwick

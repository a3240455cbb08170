#pragma once

#include <string_view>

#include "agents/AgentEventContext.h"
#include "agents/AgentTable.h"
#include "platform/DesktopNotifier.h"

namespace bellwick {

// The desktop notice of an agent's event: "Claude Code needs you" or "Claude Code is done",
// the project (on which machine, when told) and the agent's own message. One per session: a
// session's next event replaces it. "Show" raises the window of the agent's process or one of
// its forebears, for an event of this machine (no host, or one named `thisMachine`).
DesktopNotice agentNotice(const AgentRow& agent, const AgentEvent& event,
                          const AgentEventContext& context, std::string_view thisMachine = {});

}  // namespace bellwick

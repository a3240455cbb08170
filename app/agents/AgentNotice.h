#pragma once

#include "agents/AgentEventContext.h"
#include "agents/AgentTable.h"
#include "platform/DesktopNotifier.h"

namespace bellwick {

// The desktop notice of an agent's event: "Claude Code needs you" or "Claude Code is done",
// the project (on which machine, when not this one) and the agent's own message. One per
// session: a session's next event replaces it.
DesktopNotice agentNotice(const AgentRow& agent, const AgentEvent& event,
                          const AgentEventContext& context);

}  // namespace bellwick

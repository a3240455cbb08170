#pragma once

#include "agents/AgentEventContext.h"

namespace bellwick {

// Who asks for a trigger's sound: a machine trigger, or a coding agent's event with what the
// hook told of it.
struct SoundOrigin {
    enum class Kind { machine, agentNeedsYou, agentDone };
    Kind kind = Kind::machine;
    AgentEventContext context;  // empty for a machine trigger

    bool fromAgent() const { return kind != Kind::machine; }
    bool needsYou() const { return kind == Kind::agentNeedsYou; }
};

}  // namespace bellwick

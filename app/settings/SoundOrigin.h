#pragma once

#include <optional>

namespace bellwick {

// Who asks for a trigger's sound: a machine trigger, or a coding agent's event with what the
// hook told of it.
struct SoundOrigin {
    enum class Kind { machine, agentNeedsYou, agentDone };
    Kind kind = Kind::machine;
    std::optional<int> agentPid;  // the agent process that ran the hook tool, when known

    bool fromAgent() const { return kind != Kind::machine; }
    bool needsYou() const { return kind == Kind::agentNeedsYou; }
};

}  // namespace bellwick

#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "agents/AgentTable.h"

namespace bellwick {

// The whole hook input, or nothing when it could not be read completely.
using HookInputReader = std::function<std::optional<std::string>()>;

// An agent's event, as rows of the table.
struct HookEvent {
    const AgentRow* agent;
    const AgentEvent* event;
};

// Decides which agent event a hook call stands for, by the agent's row. `args` are the
// arguments after the program path. The input is read (at most once) only when the decision
// depends on it. Nothing when no event is to be posted.
std::optional<HookEvent> hookEvent(std::span<const std::string_view> args,
                                   const HookInputReader& readInput,
                                   std::span<const AgentRow> agents = agentTable());

// The same decision as the notification's name.
std::optional<std::string> hookNotificationName(std::span<const std::string_view> args,
                                                const HookInputReader& readInput,
                                                std::span<const AgentRow> agents = agentTable());

// True when a notification hook's input says the agent of the row waits for the user.
bool inputNeedsYou(const AgentRow& agent, std::string_view input);

}  // namespace bellwick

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

// Decides which agent notification a hook call stands for, by the agent's row. `args` are the
// arguments after the program path. The input is read (at most once) only when the decision
// depends on it. Returns the notification name, or nothing when no notification is to be
// posted.
std::optional<std::string> hookNotificationName(std::span<const std::string_view> args,
                                                const HookInputReader& readInput,
                                                std::span<const AgentRow> agents = agentTable());

// True when a notification hook's input says the agent of the row waits for the user.
bool inputNeedsYou(const AgentRow& agent, std::string_view input);

}  // namespace bellwick

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "agents/AgentEventContext.h"

namespace bellwick {

// Each byte of a name becomes at most a letter and a space: two bounded names and ", on".
inline constexpr std::size_t spokenLineLimit =
    2 * (AgentEventContext::projectLimit + AgentEventContext::hostLimit) + 8;

// The words a speech synthesiser is given for a folder or host name, so that "my-api_v2" is
// heard as "my A P I v 2": separators become spaces; camelCase, acronyms and digit runs are
// split apart; short or unpronounceable chunks are spelled as capital letters; common short
// words and longer chunks stay words, in lower case. Empty when the name has no letter or digit.
std::string spokenName(std::string_view name);

// What is said after an agent's sound: the project's name, then ", on" and the host's for an
// event from another machine ("bellwick, on build box"); a host named `thisMachine` is this one.
// Empty when there is no project to say.
std::string spokenEventLine(const AgentEventContext& context, std::string_view thisMachine = {});

}  // namespace bellwick

#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "agents/AgentEventContext.h"
#include "agents/AgentTable.h"

namespace bellwick {

// One event on the agent socket, as one line of text:
//
//   bellwick1 <agent> <event> [host=<v>] [project=<v>] [session=<v>] [reminder=1]
//             [message=<v>]\n
//
// Values are percent-encoded UTF-8: every byte outside [A-Za-z0-9._~-] is written as %XX.
// Unknown keys are ignored, so later versions of the tool may add some; anything else that
// does not fit is not an event.
struct AgentLine {
    static constexpr std::string_view version = "bellwick1";
    static constexpr std::size_t maxBytes = 1024;  // the newline included
    // Where ssh forwards the desktop's socket on another machine, below the home folder.
    static constexpr std::string_view forwardedPath = ".bellwick/agent.sock";

    const AgentRow* agent = nullptr;
    const AgentEvent* event = nullptr;
    AgentEventContext context;  // never with process ids: a peer's mean nothing here

    // A line without its newline (a carriage return before it is taken off too). None when
    // it is not an event of the table; `problem` then says why, for the log.
    static std::optional<AgentLine> parse(std::string_view line, std::span<const AgentRow> rows,
                                          std::string_view* problem = nullptr);

    // The line for the event, newline included and never over maxBytes: the values are
    // bounded first, and the message is cut further when the whole would not fit.
    static std::string format(std::string_view agent, std::string_view event,
                              const AgentEventContext& context);
};

}  // namespace bellwick

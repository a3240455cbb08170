// What arrives on the agent socket, in chunks of any size: every line handed on is within the
// bound, every event's context holds only bounded, valid, control-free text, and what the tool
// would write for that event reads back as the same event.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "agents/AgentLine.h"
#include "agents/AgentLineBuffer.h"

namespace {

using bellwick::AgentEventContext;
using bellwick::AgentLine;

bool clean(const std::string& value, std::size_t limit) {
    return value.size() <= limit && bellwick::boundedContextValue(value, limit) == value;
}

void check(std::string_view text) {
    if (text.size() >= AgentLine::maxBytes) __builtin_trap();
    const auto line = AgentLine::parse(text, bellwick::agentTable());
    if (!line) return;
    const AgentEventContext& c = line->context;
    if (!clean(c.host, AgentEventContext::hostLimit) ||
        !clean(c.project, AgentEventContext::projectLimit) ||
        !clean(c.session, AgentEventContext::sessionLimit) ||
        !clean(c.message, AgentEventContext::messageLimit) || c.agentPid)
        __builtin_trap();
    const std::string again = AgentLine::format(line->agent->name, line->event->member, c);
    if (again.size() > AgentLine::maxBytes || !again.ends_with('\n')) __builtin_trap();
    const auto read = AgentLine::parse(std::string_view(again).substr(0, again.size() - 1),
                                       bellwick::agentTable());
    if (!read || read->agent != line->agent || read->event != line->event || read->context != c)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets the size of the reads the socket would make.
    const std::size_t chunk = 1 + data[0];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    bellwick::AgentLineBuffer buffer;
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, chunk);
        bytes.remove_prefix(piece.size());
        buffer.append(piece, check);
    }
    return 0;
}

/*
 * Turns the key and value pairs of an agent's event into a bounded context. contextOf picks the
 * known keys and sends texts through boundedText and process ids through pidOf or pidsOf. Bad
 * input raises no error: broken bytes are skipped, and a bad number leaves its field unset or ends
 * its list.
 */
#include "agents/AgentEvent.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace bellwick {
namespace {

// The length of the UTF-8 sequence that starts the text, or 0 when it is broken (overlong,
// a surrogate, past U+10FFFF or cut short).
std::size_t sequenceLength(std::string_view text) {
    // Without the cast a signed char would make bytes from 0x80 up negative, and the comparisons
    // below would fail.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes
    // must reach.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isControl(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
    // C1 controls, U+0080 to U+009F.
    return character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

std::optional<int> pidOf(std::string_view text) {
    int pid = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // The end check refuses trailing characters, so "12x" gives none rather than 12; a number too
    // large for int fails with an error code.
    if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
    return pid;
}

std::vector<int> pidsOf(std::string_view text) {
    std::vector<int> pids;
    while (pids.size() < AgentEventContext::ancestorsCap) {
        const auto start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        // Without a further space find gives npos, and substr then takes the whole rest. "12 34 x
        // 56" yields 12 and 34 and stops at "x".
        const auto pid = pidOf(text.substr(0, text.find(' ')));
        if (!pid) break;
        pids.push_back(*pid);
        text.remove_prefix(std::min(text.size(), text.find(' ')));
    }
    return pids;
}

}  // namespace

std::string boundedText(std::string_view text, std::size_t cap) {
    std::string out;
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            // Only one byte goes, so a good character right after a broken lead byte is still
            // found.
            text.remove_prefix(1);
            continue;
        }
        const std::string_view character = text.substr(0, length);
        text.remove_prefix(length);
        if (isControl(character)) continue;
        // Stops at the first character that does not fit, even if a shorter one follows: "ab€"
        // with a cap of 4 gives "ab", since 2 + 3 exceeds 4.
        if (out.size() + length > cap) break;
        out.append(character);
    }
    return out;
}

AgentEventContext contextOf(const AgentEventFields& fields) {
    AgentEventContext context;
    bool seenProject = false, seenSession = false, seenMessage = false, seenPid = false,
         seenAncestors = false;
    for (const auto& [key, value] : fields) {
        // The flag is set only once the key has matched, and it is set even if the value turns out
        // unusable: a bad first "pid" is not replaced by a later good one.
        if (key == "project" && !std::exchange(seenProject, true))
            context.project = boundedText(value, AgentEventContext::projectCap);
        else if (key == "session" && !std::exchange(seenSession, true))
            context.session = boundedText(value, AgentEventContext::sessionCap);
        else if (key == "message" && !std::exchange(seenMessage, true))
            context.message = boundedText(value, AgentEventContext::messageCap);
        else if (key == "pid" && !std::exchange(seenPid, true))
            context.agentPid = pidOf(value);
        else if (key == "ancestors" && !std::exchange(seenAncestors, true))
            context.agentAncestors = pidsOf(value);
    }
    return context;
}

}  // namespace bellwick

/*
 * Builds an event's context from its key and value pairs, in one pass over the fields. Text keys
 * are looked up in agentContextTexts, which names the member to fill and its limit, while process
 * ids and the reminder flag are handled by name. Text passes through boundedContextValue, which
 * relies on sequenceLength to step by whole characters.
 */
#include "agents/AgentEventContext.h"

#include <algorithm>
#include <charconv>

namespace bellwick {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t sequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Narrowing the second byte is enough to refuse bad values without decoding: E0 9F BF
        // would be an overlong U+07FF, and ED A0 80 the surrogate U+D800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        // F4 90 80 80 would be U+110000, just past the last code point.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

bool isControl(std::string_view character) {
    const auto first = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return first < 0x20 || first == 0x7F;
    // U+0080 to U+009F
    return character.size() == 2 && first == 0xC2 &&
           static_cast<unsigned char>(character[1]) <= 0x9F;
}

std::optional<int> pidOf(std::string_view text) {
    int pid = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // The whole text must be the number: "7a", "0", "-3" and an empty text all give none.
    if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
    return pid;
}

std::vector<int> pidsOf(std::string_view text) {
    std::vector<int> pids;
    while (pids.size() < AgentEventContext::ancestorsLimit) {
        const auto start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const auto pid = pidOf(text.substr(0, text.find(' ')));
        if (!pid) break;
        pids.push_back(*pid);
        // After the last number find gives npos, so min removes what is left and the next round
        // ends the loop.
        text.remove_prefix(std::min(text.size(), text.find(' ')));
    }
    return pids;
}

}  // namespace

std::string boundedContextValue(std::string_view raw, std::size_t limit) {
    std::string out;
    out.reserve(std::min(raw.size(), limit));
    while (!raw.empty()) {
        const std::size_t length = sequenceLength(raw);
        if (length == 0) {
            // Dropping a single byte lets the scan pick up again at the next well-formed
            // character.
            raw.remove_prefix(1);
            continue;
        }
        const std::string_view character = raw.substr(0, length);
        raw.remove_prefix(length);
        if (isControl(character)) continue;
        // The limit counts bytes kept, so dropped controls and broken bytes use none of it.
        if (out.size() + length > limit) break;
        out.append(character);
    }
    return out;
}

AgentEventContext contextOf(const AgentEventFields& fields) {
    AgentEventContext context;
    std::array<bool, agentContextTexts.size()> seen{};
    bool seenPid = false, seenAncestors = false, seenReminder = false;
    for (const auto& [key, value] : fields) {
        for (std::size_t i = 0; i < agentContextTexts.size(); ++i) {
            const auto& text = agentContextTexts[i];
            // The key is compared first, so seen[i] is marked only by its own key. A text key
            // added to agentContextTexts is picked up here without further code.
            if (text.key == key && !std::exchange(seen[i], true))
                context.*text.value = boundedContextValue(value, text.limit);
        }
        // A first value that does not parse still uses up its key, so a later duplicate cannot
        // fill the field.
        if (key == "pid" && !std::exchange(seenPid, true))
            context.agentPid = pidOf(value);
        else if (key == "ancestors" && !std::exchange(seenAncestors, true))
            context.agentAncestors = pidsOf(value);
        else if (key == "reminder" && !std::exchange(seenReminder, true))
            context.reminder = value == "1";
    }
    return context;
}

}  // namespace bellwick

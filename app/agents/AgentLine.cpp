/*
 * Reads and writes the one-line text form of an agent event. Parsing walks the words once, by
 * position: version, agent, event, then key=value pairs looked up in the `fields` table; the first
 * misfit ends it with a reason. Formatting walks the same table in order, so both directions share
 * their keys and limits, and it cuts each value to the bytes still left under maxBytes.
 */
#include "agents/AgentLine.h"

#include <array>

#include "agents/PercentEncoding.h"

namespace bellwick {
namespace {

constexpr const auto& fields = agentContextTexts;

// A flag is there or not; "1" is its one value.
constexpr std::string_view reminderKey = "reminder";

bool isKeyCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// The longest start of a bounded (valid UTF-8) value whose encoding fits in `room` bytes.
std::string_view fitting(std::string_view value, std::size_t room) {
    std::size_t used = 0, end = 0;
    // Goes one whole character at a time: bytes of the form 10xxxxxx belong to the character
    // before them. "aé" costs 1 + 6 bytes encoded, so a room of 7 takes both and a room of 6 only
    // the "a".
    while (end < value.size()) {
        std::size_t next = end + 1;
        while (next < value.size() && (static_cast<unsigned char>(value[next]) & 0xC0) == 0x80)
            ++next;
        const std::size_t cost = percentEncodedSize(value.substr(end, next - end));
        if (used + cost > room) break;
        used += cost;
        end = next;
    }
    return value.substr(0, end);
}

std::optional<AgentLine> refuse(std::string_view* problem, std::string_view why) {
    // The view is stored without copying its text, so `why` has to outlive the call; the callers
    // pass literals.
    if (problem) *problem = why;
    return std::nullopt;
}

}  // namespace

std::optional<AgentLine> AgentLine::parse(std::string_view line, std::span<const AgentRow> rows,
                                          std::string_view* problem) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The 1 stands for the newline already taken off: 1023 bytes pass, 1024 do not.
    if (line.size() + 1 > maxBytes) return refuse(problem, "over-long line");
    AgentLine parsed;
    std::array<bool, fields.size()> seen{};
    bool seenReminder = false;
    std::size_t index = 0;
    // Words at single spaces: an empty one (two spaces, a space at either end) is malformed.
    for (std::size_t start = 0; start <= line.size(); ++index) {
        const auto space = line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        const std::string_view word = line.substr(start, end - start);
        // After the last word this is size() + 1, which ends the loop. After a trailing space it
        // is size(), which gives one more, empty word and so a refusal.
        start = end + 1;
        if (word.empty()) return refuse(problem, "malformed line");
        if (index == 0) {
            if (word != version) return refuse(problem, "unknown version");
        } else if (index == 1) {
            parsed.agent = findAgent(rows, word);
            if (!parsed.agent) return refuse(problem, "unknown agent");
        } else if (index == 2) {
            parsed.event = findEvent(*parsed.agent, word);
            if (!parsed.event) return refuse(problem, "unknown event");
        } else {
            const auto equals = word.find('=');
            if (equals == std::string_view::npos || equals == 0)
                return refuse(problem, "malformed line");
            const std::string_view key = word.substr(0, equals);
            // An unknown key must still be spelt with these characters and have a value that
            // decodes; only then is it ignored.
            for (const char c : key)
                if (!isKeyCharacter(c)) return refuse(problem, "malformed line");
            const auto value = percentDecoded(word.substr(equals + 1), true);
            if (!value) return refuse(problem, "malformed value");
            if (key == reminderKey) {
                if (seenReminder) return refuse(problem, "repeated key");
                seenReminder = true;
                // Another value, such as reminder=0, is no error and means no reminder, but it
                // uses up the key.
                parsed.context.reminder = *value == "1";
                continue;
            }
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].key != key) continue;
                if (seen[i]) return refuse(problem, "repeated key");
                seen[i] = true;
                // Bounded here as well as in format(), since the peer may not have kept to the
                // limits.
                parsed.context.*fields[i].value = boundedContextValue(*value, fields[i].limit);
            }
        }
    }
    // `index` counts the words read. A version and an agent alone leave it at 2, with no event
    // set.
    if (index < 3) return refuse(problem, "malformed line");
    return parsed;
}

std::string AgentLine::format(std::string_view agent, std::string_view event,
                              const AgentEventContext& context) {
    std::string line;
    line.reserve(maxBytes);
    line.append(version).append(" ").append(agent).append(" ").append(event);
    for (const auto& field : fields) {
        // Before the message, which is cut to what room is left.
        if (context.reminder && field.value == &AgentEventContext::message)
            line.append(" ").append(reminderKey).append("=1");
        const std::string value = boundedContextValue(context.*field.value, field.limit);
        if (value.empty()) continue;
        // Room left for the encoded value: the newline and " key=" go first.
        const std::size_t overhead = line.size() + 1 + field.key.size() + 2;
        // With 1000 bytes written and the key "message", the overhead is 1000 + 1 + 7 + 2 = 1010,
        // which leaves 14 for the encoded value. Once nothing is left, the later fields are given
        // up too.
        if (overhead >= maxBytes) break;
        const std::string_view fits = fitting(value, maxBytes - overhead);
        // When not even the first character fits, the key is left out rather than sent with an
        // empty value.
        if (fits.empty()) continue;
        line.append(" ").append(field.key).append("=");
        percentEncode(fits, line);
    }
    line.push_back('\n');
    return line;
}

}  // namespace bellwick

#include "agents/AgentLine.h"

#include <array>

namespace bellwick {
namespace {

struct Field {
    std::string_view key;
    std::string AgentEventContext::*value;
    std::size_t limit;
};

// In the order the tool writes them; the message, the one that may be cut, comes last.
constexpr std::array<Field, 4> fields{{
    {"host", &AgentEventContext::host, AgentEventContext::hostLimit},
    {"project", &AgentEventContext::project, AgentEventContext::projectLimit},
    {"session", &AgentEventContext::session, AgentEventContext::sessionLimit},
    {"message", &AgentEventContext::message, AgentEventContext::messageLimit},
}};

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '~' || c == '-';
}

bool isKeyCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (isUnreserved(c)) {
            out.push_back(c);
            continue;
        }
        if (c != '%' || i + 2 >= value.size()) return std::nullopt;
        const int high = hexValue(value[i + 1]);
        const int low = hexValue(value[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

void percentEncode(std::string_view bytes, std::string& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        if (isUnreserved(c)) {
            out.push_back(c);
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(hex[byte >> 4]);
        out.push_back(hex[byte & 0x0F]);
    }
}

std::size_t encodedSize(std::string_view bytes) {
    std::size_t size = 0;
    for (const char c : bytes) size += isUnreserved(c) ? 1 : 3;
    return size;
}

// The longest start of a bounded (valid UTF-8) value whose encoding fits in `room` bytes.
std::string_view fitting(std::string_view value, std::size_t room) {
    std::size_t used = 0, end = 0;
    while (end < value.size()) {
        std::size_t next = end + 1;
        while (next < value.size() && (static_cast<unsigned char>(value[next]) & 0xC0) == 0x80)
            ++next;
        const std::size_t cost = encodedSize(value.substr(end, next - end));
        if (used + cost > room) break;
        used += cost;
        end = next;
    }
    return value.substr(0, end);
}

std::optional<AgentLine> refuse(std::string_view* problem, std::string_view why) {
    if (problem) *problem = why;
    return std::nullopt;
}

}  // namespace

std::optional<AgentLine> AgentLine::parse(std::string_view line, std::span<const AgentRow> rows,
                                          std::string_view* problem) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() + 1 > maxBytes) return refuse(problem, "over-long line");
    AgentLine parsed;
    std::array<bool, fields.size()> seen{};
    std::size_t index = 0;
    // Words at single spaces: an empty one (two spaces, a space at either end) is malformed.
    for (std::size_t start = 0; start <= line.size(); ++index) {
        const auto space = line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        const std::string_view word = line.substr(start, end - start);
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
            for (const char c : key)
                if (!isKeyCharacter(c)) return refuse(problem, "malformed line");
            const auto value = percentDecoded(word.substr(equals + 1));
            if (!value) return refuse(problem, "malformed value");
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].key != key) continue;
                if (seen[i]) return refuse(problem, "repeated key");
                seen[i] = true;
                parsed.context.*fields[i].value = boundedContextValue(*value, fields[i].limit);
            }
        }
    }
    if (index < 3) return refuse(problem, "malformed line");
    return parsed;
}

std::string AgentLine::format(std::string_view agent, std::string_view event,
                              const AgentEventContext& context) {
    std::string line;
    line.reserve(maxBytes);
    line.append(version).append(" ").append(agent).append(" ").append(event);
    for (const auto& field : fields) {
        const std::string value = boundedContextValue(context.*field.value, field.limit);
        if (value.empty()) continue;
        // Room left for the encoded value: the newline and " key=" go first.
        const std::size_t overhead = line.size() + 1 + field.key.size() + 2;
        if (overhead >= maxBytes) break;
        const std::string_view fits = fitting(value, maxBytes - overhead);
        if (fits.empty()) continue;
        line.append(" ").append(field.key).append("=");
        percentEncode(fits, line);
    }
    line.push_back('\n');
    return line;
}

}  // namespace bellwick

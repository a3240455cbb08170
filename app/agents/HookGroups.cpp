#include "agents/HookGroups.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "agents/AgentTable.h"
#include "platform/Files.h"

namespace bellwick::hookgroups {
namespace {

constexpr int maximumDepth = configNestingLimit;

// What follows the quoted path in the commands written into shared hooks files and hook map
// files: every such agent's word and each of its hooks' words. Any of them counts in any file,
// as Codex imports Claude Code's.
const std::vector<std::string>& ownWords() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> all;
        for (const auto& row : agentTable()) {
            if (row.kind != AgentFileKind::sharedHooksFile &&
                row.kind != AgentFileKind::hookMapFile)
                continue;
            for (const auto& hook : row.hooks)
                all.push_back(" " + std::string(row.name) + " " + std::string(hook.word));
        }
        return all;
    }();
    return words;
}
constexpr std::string_view toolSuffix = "/.bellwick/bin/bellwick-hook";

bool nestsTooDeep(std::string_view bytes, bool comments) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (comments && c == '/' && i + 1 < bytes.size() &&
            (bytes[i + 1] == '/' || bytes[i + 1] == '*')) {
            const bool line = bytes[i + 1] == '/';
            const auto end = bytes.find(line ? "\n" : "*/", i + 2);
            if (end == std::string_view::npos) return false;
            i = end + (line ? 0 : 1);
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Shared by command() and isOwnCommand(), so that the one accepts exactly the escapes the other
// writes.
bool isEscapable(char c) { return c == '"' || c == '\\' || c == '$' || c == '`'; }

bool isOwnEntry(const json& entry) {
    if (!entry.is_object()) return false;
    auto it = entry.find("command");
    return it != entry.end() && it->is_string() && isOwnCommand(it->get_ref<const std::string&>());
}

// The group's "hooks" list when it has one.
const json* entriesOf(const json& group) {
    if (!group.is_object()) return nullptr;
    auto hooks = group.find("hooks");
    if (hooks == group.end() || !hooks->is_array()) return nullptr;
    return &*hooks;
}

bool groupHoldsOwnEntry(const json& group) {
    const json* entries = entriesOf(group);
    return entries && std::any_of(entries->begin(), entries->end(), isOwnEntry);
}

// Builds the document as the parser reads it, except that a number with a fraction or an
// exponent is kept as the text it was written with (in a binary value, which JSON text never
// produces), so that writing it back changes nothing the user wrote.
class SpellingKeeper final : public nlohmann::json_sax<json> {
  public:
    explicit SpellingKeeper(json& root) : root_(root) {}

    bool null() override { return add(nullptr) != nullptr; }
    bool boolean(bool value) override { return add(value) != nullptr; }
    bool number_integer(number_integer_t value) override { return add(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return add(value) != nullptr; }
    // 1.50 is stored as its four characters, not as the number 1.5, and write() copies them out
    // verbatim. Integers arrive through the other callbacks and stay numbers.
    bool number_float(number_float_t, const string_t& text) override {
        return add(json::binary(std::vector<std::uint8_t>(text.begin(), text.end()))) != nullptr;
    }
    bool string(string_t& value) override { return add(std::move(value)) != nullptr; }
    bool binary(binary_t& value) override { return add(json::binary(std::move(value))) != nullptr; }
    bool start_object(std::size_t) override {
        // The pointer leads to the value inside its parent, so later members land in the document
        // itself and not in a copy.
        open_.push_back(add(json::object()));
        return true;
    }
    bool key(string_t& name) override {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        open_.push_back(add(json::array()));
        return true;
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    // Returning false makes sax_parse() report failure, which parseObject() turns into none.
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }

  private:
    // Only the innermost open value grows, so the pointers to the open ones stay valid.
    json* add(json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A repeated key finds the slot it made the first time, so the last value wins but keeps
        // the first one's place.
        json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }

    json& root_;
    std::vector<json*> open_;
    std::string key_;
};

void write(const json& value, const Layout& layout, const std::string& indent, std::string& out) {
    const bool open = (value.is_object() || value.is_array()) && !value.empty();
    if (!open) {
        if (value.is_binary()) {
            const auto& text = value.get_binary();
            out.append(text.begin(), text.end());
        } else {
            out += value.dump(-1, ' ', false, json::error_handler_t::strict);
        }
        return;
    }
    const std::string inner = indent + layout.unit;
    out += value.is_object() ? '{' : '[';
    bool first = true;
    for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        if (layout.compact) {
            if (!first) out += ' ';
        } else {
            out += layout.newline;
            out += inner;
        }
        first = false;
        if (value.is_object()) {
            out += json(key).dump(-1, ' ', false, json::error_handler_t::strict);
            out += ": ";
        }
        write(member, layout, inner, out);
    }
    if (!layout.compact) {
        out += layout.newline;
        out += indent;
    }
    out += value.is_object() ? '}' : ']';
}

}  // namespace

// The path /home/a$b/.bellwick/bin/bellwick-hook with the words codex and done gives
// "/home/a\$b/.bellwick/bin/bellwick-hook" codex done.
std::string command(const std::filesystem::path& tool, std::string_view agent,
                    std::string_view event) {
    std::string text = "\"";
    for (char c : tool.string()) {
        if (isEscapable(c)) text += '\\';
        text += c;
    }
    text += "\" ";
    text += agent;
    text += ' ';
    text += event;
    return text;
}

bool isOwnCommand(std::string_view text) {
    if (text.empty() || text.front() != '"') return false;
    std::string path;
    std::size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
        char c = text[i];
        if (c == '\\') {
            if (i + 1 == text.size() || !isEscapable(text[i + 1])) return false;
            c = text[++i];
        } else if (c == '$' || c == '`') {
            return false;  // a shell would expand it: not a path command() wrote
        }
        path += c;
    }
    if (i == text.size() || path.size() < toolSuffix.size() || path.front() != '/' ||
        path.compare(path.size() - toolSuffix.size(), toolSuffix.size(), toolSuffix) != 0)
        return false;
    const auto words = text.substr(i + 1);
    return std::find(ownWords().begin(), ownWords().end(), words) != ownWords().end();
}

bool holdsOwnEntry(const json& value) {
    return value.is_array() && std::any_of(value.begin(), value.end(), groupHoldsOwnEntry);
}

json ownGroup(const std::string& command) {
    return json{{"hooks", json::array({json{{"type", "command"}, {"command", command}}})}};
}

// A group holding an own entry and a user's entry comes back with the user's alone, its other keys
// copied along. Elements without an own entry, even ones that aren't objects, are copied
// unchanged.
json withoutOwnEntries(const json& groups) {
    json kept = json::array();
    for (const auto& group : groups) {
        if (!groupHoldsOwnEntry(group)) {
            kept.push_back(group);
            continue;
        }
        json entries = json::array();
        for (const auto& entry : *entriesOf(group))
            if (!isOwnEntry(entry)) entries.push_back(entry);
        if (entries.empty()) continue;
        json rest = group;
        rest["hooks"] = std::move(entries);
        kept.push_back(std::move(rest));
    }
    return kept;
}

// Removing before adding means that installing twice leaves one own group, not two, at the end of
// the list. An absent value, or one that isn't an array, starts a new list.
json mergedHookGroups(const std::optional<json>& existing, json group) {
    json merged = existing && existing->is_array() ? withoutOwnEntries(*existing) : json::array();
    merged.push_back(std::move(group));
    return merged;
}

void dropOwnEntries(json& hooks, const std::string& event) {
    auto it = hooks.find(event);
    if (it == hooks.end() || !it->is_array()) return;
    auto kept = withoutOwnEntries(*it);
    if (kept.empty())
        hooks.erase(it);
    else
        *it = std::move(kept);
}

std::optional<json> parseObject(std::string_view bytes, bool comments) {
    if (nestsTooDeep(bytes, comments)) return std::nullopt;
    try {
        json document;
        SpellingKeeper builder(document);
        if (!json::sax_parse(bytes.begin(), bytes.end(), &builder, json::input_format_t::json, true,
                             comments) ||
            !document.is_object())
            return std::nullopt;
        return document;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> serialise(const json& document, const Layout& layout) {
    try {
        std::string out;
        write(document, layout, layout.indent, out);
        return out;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// nlohmann::json sorts its keys, so converting both sides removes their order. The order of array
// elements still counts, and fractional numbers from parseObject() compare by spelling: 1.0 and
// 1.00 differ.
bool sameDocument(const json& a, const json& b) { return nlohmann::json(a) == nlohmann::json(b); }

}  // namespace bellwick::hookgroups

#include "agents/SpokenName.h"

#include <algorithm>
#include <array>
#include <vector>

namespace bellwick {
namespace {

enum class Kind { separator, lower, upper, digit, other };

Kind kindOf(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return Kind::other;  // a byte of a UTF-8 letter: part of the word it is in
    if (c >= 'a' && c <= 'z') return Kind::lower;
    if (c >= 'A' && c <= 'Z') return Kind::upper;
    if (c >= '0' && c <= '9') return Kind::digit;
    return Kind::separator;
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char raised(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A letter on its own is said as its name whatever its case. Short words that are said, not
// spelled; every other chunk of two or three letters is heard as an abbreviation.
constexpr std::array<std::string_view, 96> shortWords{
    "add", "age", "aid", "air", "all", "and", "ant", "any", "app", "arc", "art", "ask",
    "bad", "bag", "bar", "bay", "bed", "bee", "big", "bin", "bit", "bot", "box", "boy",
    "bug", "bus", "but", "buy", "cab", "can", "cap", "car", "cat", "cup", "cut", "day",
    "den", "dev", "dig", "doc", "dog", "dot", "end", "eye", "fan", "far", "fix", "fly",
    "fox", "fun", "get", "go",  "got", "hat", "hen", "hey", "hi",  "hot", "hub", "ice",
    "ink", "jam", "jar", "job", "joy", "key", "kit", "lab", "lib", "log", "man", "map",
    "me",  "mix", "my",  "net", "new", "no",  "now", "oak", "old", "one", "ops", "our",
    "out", "own", "pay", "pen", "pet", "pod", "pop", "pro", "run", "sun"};
constexpr std::array<std::string_view, 28> moreShortWords{
    "set", "six", "sky", "so",  "tab", "tag", "tea", "ten", "the", "tip",
    "to",  "toy", "top", "two", "up",  "use", "van", "vue", "war", "way",
    "we",  "web", "win", "yes", "you", "zen", "zip", "zoo"};
// Said as words although they have the shape of abbreviations.
constexpr std::array<std::string_view, 2> wordsInCapitals{"json", "yaml"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool hasVowel(std::string_view word) {
    return word.find_first_of("aeiouy") != std::string_view::npos;
}

bool asciiOnly(std::string_view chunk) {
    return std::all_of(chunk.begin(), chunk.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool spelled(std::string_view chunk, std::string_view lower) {
    if (!asciiOnly(chunk) || lower.size() == 1) return false;
    const bool known = among(shortWords, lower) || among(moreShortWords, lower);
    if (lower.size() <= 3) return !known;
    if (!hasVowel(lower)) return true;
    const bool capitals =
        std::all_of(chunk.begin(), chunk.end(), [](char c) { return kindOf(c) == Kind::upper; });
    return capitals && lower.size() <= 4 && !among(wordsInCapitals, lower);
}

// Splits at separators, between letters and digits, from lower to upper case, and before the
// last capital of a run that goes on in lower case ("HTTPServer": "HTTP", "Server").
std::vector<std::string_view> chunks(std::string_view name) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    auto cut = [&](std::size_t end) {
        if (end > start) out.push_back(name.substr(start, end - start));
        start = end;
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const Kind k = kindOf(name[i]);
        if (k == Kind::separator) {
            cut(i);
            start = i + 1;
            continue;
        }
        if (i == start) continue;
        const Kind before = kindOf(name[i - 1]);
        const bool next = i + 1 < name.size();
        if ((k == Kind::digit) != (before == Kind::digit) ||
            (k == Kind::upper && before == Kind::lower) ||
            (k == Kind::upper && before == Kind::upper && next &&
             kindOf(name[i + 1]) == Kind::lower))
            cut(i);
    }
    cut(name.size());
    return out;
}

void append(std::string& out, std::string_view word) {
    if (!out.empty()) out += ' ';
    out += word;
}

void appendLetters(std::string& out, std::string_view chunk) {
    for (char c : chunk) append(out, std::string(1, raised(c)));
}

}  // namespace

std::string spokenName(std::string_view name) {
    std::string out;
    for (auto chunk : chunks(name)) {
        if (kindOf(chunk.front()) == Kind::digit) {
            // A number is said as one, unless it reads as a code: a date, a hash, 007.
            if (chunk.size() <= 4 && (chunk.front() != '0' || chunk.size() == 1))
                append(out, chunk);
            else
                appendLetters(out, chunk);
            continue;
        }
        std::string lower(chunk);
        std::transform(lower.begin(), lower.end(), lower.begin(), lowered);
        if (spelled(chunk, lower))
            appendLetters(out, lower);
        else
            append(out, lower);
    }
    return out;
}

std::string spokenEventLine(const AgentEventContext& context, std::string_view thisMachine) {
    auto line = spokenName(context.project);
    if (line.empty() || context.host == thisMachine) return line;
    if (auto host = spokenName(context.host); !host.empty()) line += ", on " + host;
    return line;
}

}  // namespace bellwick

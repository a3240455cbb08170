/*
 * A single pass over the text, always in one of four states, records each comment as a half-open
 * byte range, and the other methods answer from those ranges without looking for comments again.
 * The ranges come out in ascending order and never overlap, which the binary search for an offset
 * relies on. The text is kept as a view, so its owner must outlive the object.
 */
#include "agents/text/JsonComments.h"

#include <algorithm>
#include <array>

namespace bellwick {
namespace {

bool isEscaped(std::string_view text, std::size_t quote) {
    // Backslashes pair up from the left of their run: in `\\"` there are two, which escape each
    // other, so the quote counts.
    std::size_t backslashes = 0;
    while (quote > backslashes && text[quote - backslashes - 1] == '\\') ++backslashes;
    return backslashes % 2 == 1;
}

// The characters above ASCII that JavaScript's \s matches, in UTF-8.
constexpr std::array<std::string_view, 18> unicodeBlanks = {
    "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};
constexpr std::string_view byteOrderMark = "\uFEFF";

bool isAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The length of the blank that starts at `at`; 0 when none does.
std::size_t blankAt(std::string_view text, std::size_t at) {
    // Reads the byte unchecked, so `at` must be below the text's size.
    if (isAsciiBlank(text[at])) return 1;
    const auto rest = text.substr(at);
    for (auto blank : unicodeBlanks)
        if (rest.starts_with(blank)) return blank.size();
    return rest.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
}

}  // namespace

JsonComments::JsonComments(std::string_view text) : text_(text) {
    enum class State { code, string, lineComment, blockComment };
    State state = State::code;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
            case State::string:
                if (c == '"' && !isEscaped(text, i)) state = State::code;
                break;
            case State::code:
                if (c == '"' && !isEscaped(text, i)) {
                    state = State::string;
                } else if (c == '/' && (next == '/' || next == '*')) {
                    state = next == '/' ? State::lineComment : State::blockComment;
                    start = i++;
                }
                break;
            case State::lineComment:
                if (c == '\n') {
                    // The line feed stays outside the span.
                    spans_.push_back({start, i});
                    state = State::code;
                }
                break;
            case State::blockComment:
                if (c == '*' && next == '/') {
                    spans_.push_back({start, ++i + 1});
                    state = State::code;
                }
                break;
        }
    }
    if (state == State::lineComment || state == State::blockComment)
        spans_.push_back({start, text.size()});
}

std::vector<std::string_view> JsonComments::texts() const {
    std::vector<std::string_view> out;
    for (const auto& span : spans_) out.push_back(text_.substr(span.begin, span.end - span.begin));
    return out;
}

bool JsonComments::covers(std::size_t at) const {
    // Finds the first span that begins after `at`; only the one before it can hold `at`.
    auto after = std::upper_bound(spans_.begin(), spans_.end(), at,
                                  [](std::size_t x, const TextSpan& s) { return x < s.begin; });
    return after != spans_.begin() && at < std::prev(after)->end;
}

std::string JsonComments::blanked() const {
    std::string out(text_);
    for (const auto& span : spans_) {
        for (std::size_t i = span.begin; i < span.end;) {
            const std::size_t blank = blankAt(text_, i);
            // Works byte by byte, so a two-byte letter becomes two spaces, while a blank of
            // several bytes is stepped over whole.
            if (blank == 0) out[i++] = ' ';
            i += blank;
        }
    }
    return out;
}

}  // namespace bellwick

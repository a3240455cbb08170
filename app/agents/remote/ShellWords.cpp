/*
 * Quotes words for a remote shell script, and splits or trims the text that commands give back.
 */
#include "agents/remote/ShellWords.h"

namespace bellwick {

std::string shellWord(std::string_view text) {
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += '\'';
    return word;
}

std::vector<std::string_view> fieldsOf(std::string_view text, char end) {
    std::vector<std::string_view> fields;
    // The fields are views into the text and must not outlive it. Split at commas, "a,,b," gives
    // a, an empty field and b; an empty text gives none.
    while (!text.empty()) {
        const auto at = text.find(end);
        fields.push_back(text.substr(0, at));
        text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    }
    return fields;
}

std::string withoutLineEnds(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace bellwick

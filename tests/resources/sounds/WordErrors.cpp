/*
 * Breaks text into comparable words and counts the edits between two word lists. The text is
 * lower-cased and cut into tokens, tokens are trimmed and split at short forms and hyphens by
 * recursion, and the plain words that remain are normalised against the caller's vocabulary. Words
 * are appended to one shared output list, so the order of the calls is the order of the words.
 */
#include "resources/sounds/WordErrors.h"

#include <algorithm>
#include <array>
#include <utility>

namespace bellwick::test {
namespace {

// Capitals are lowered before this test. Other bytes, those of UTF-8 sequences included, end a
// word.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'' || c == '-';
}

std::string trimmed(std::string word) {
    auto edge = [](char c) { return c == '\'' || c == '-'; };
    while (!word.empty() && edge(word.back())) word.pop_back();
    auto start = std::find_if_not(word.begin(), word.end(), edge);
    return {start, word.end()};
}

// Runs of one or two letters stay as they are: "feed" keeps its double e, while "ahhh" becomes
// "ah".
std::string collapseHeldLetters(const std::string& word) {
    std::string out;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t run = 1;
        while (i + run < word.size() && word[i + run] == word[i]) ++run;
        out.append(run >= 3 ? 1 : run, word[i]);
        i += run;
    }
    return out;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> shortForms{{
    {"'s", "is"},
    {"'re", "are"},
    {"'m", "am"},
    {"'ll", "will"},
    {"'ve", "have"},
}};

// Held letters go first, so the lookups see the collapsed word. "doin" gains its g when only
// "doing" is known; "dublin" stays, as "dubling" is unknown too.
void addWord(const std::string& plain, const Vocabulary& known, std::vector<std::string>& out) {
    auto word = collapseHeldLetters(plain);
    if (word.ends_with("in") && !known(word) && known(word + "g")) word += 'g';
    out.push_back(std::move(word));
}

void addToken(const std::string& token, const Vocabulary& known, std::vector<std::string>& out) {
    auto word = trimmed(token);
    if (word.empty()) return;
    for (auto [suffix, full] : shortForms) {
        if (word.size() > suffix.size() && word.ends_with(suffix)) {
            // The stem goes out before the full form to keep the spoken order: "wi-fi's" gives
            // "wifi", then "is".
            addToken(word.substr(0, word.size() - suffix.size()), known, out);
            out.emplace_back(full);
            return;
        }
    }
    if (word.find('-') == std::string::npos) return addWord(word, known, out);
    // A compound the vocabulary knows ("wi-fi") is one word written without its hyphens, so
    // that it matches "wifi"; any other is its parts.
    if (known(word)) {
        std::erase(word, '-');
        return addWord(word, known, out);
    }
    std::size_t start = 0;
    // Doubled hyphens, as in "a--b", make an empty piece, which addToken drops.
    for (auto dash = word.find('-'); dash != std::string::npos; dash = word.find('-', start)) {
        addToken(word.substr(start, dash - start), known, out);
        start = dash + 1;
    }
    addToken(word.substr(start), known, out);
}

}  // namespace

std::vector<std::string> spokenWords(std::string_view text, const Vocabulary& known) {
    std::vector<std::string> words;
    std::string token;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (isWordChar(c)) {
            token += c;
        } else {
            addToken(std::exchange(token, {}), known, words);
        }
    }
    // The last word may have no separator after it; an empty token adds nothing.
    addToken(token, known, words);
    return words;
}

// Edit distance kept in a single row: row[j] is the cost of turning the reference words read so
// far into the first j heard words. For a b c heard as a c, the row goes 0 1 2, 1 0 1, 2 1 1, 3 2
// 1, and the answer is its last entry, 1.
std::size_t wordErrors(const std::vector<std::string>& reference,
                       const std::vector<std::string>& heard) {
    std::vector<std::size_t> row(heard.size() + 1);
    for (std::size_t j = 0; j <= heard.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= reference.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= heard.size(); ++j) {
            std::size_t substitution = diagonal + (reference[i - 1] == heard[j - 1] ? 0 : 1);
            // The old value is the next column's diagonal, so it must be saved before the row is
            // overwritten.
            diagonal = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, substitution});
        }
    }
    return row[heard.size()];
}

}  // namespace bellwick::test

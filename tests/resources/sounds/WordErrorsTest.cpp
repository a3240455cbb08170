/*
 * Runs the word splitting and the edit count over two tables of small cases. The splitting takes
 * its vocabulary from a fixed set, and several expectations hang on what that set contains or
 * lacks, so a word added to it can change the result of an existing case.
 */
#include "resources/sounds/WordErrors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace bellwick::test {
namespace {

using ::testing::ElementsAreArray;

// Enough of the recogniser's vocabulary for the cases below.
const std::set<std::string> vocabulary{"running", "feeding", "doing", "cord", "is",      "she",
                                       "no",      "ah",      "top",   "up",   "good'un", "plug",
                                       "in",      "drongo",  "wi-fi", "wifi"};
// The match is exact, so entries must be in lower case, as spokenWords asks for them.
bool known(const std::string& word) { return vocabulary.contains(word); }

// The expected words are compared in order and in number.
struct WordsCase {
    const char* text;
    std::vector<std::string> words;
};

// Words the set lacks, such as "pulled", still come through: the vocabulary steers the rewriting
// and filters nothing out. "good'un" stays whole because 'un is not among the short forms, and the
// lone hyphen is trimmed away to nothing.
TEST(WordErrors, LinesAreWrittenDownAsAListenerWould) {
    const WordsCase cases[] = {
        {"Oi! Who pulled the PLUG, ya drongo?",
         {"oi", "who", "pulled", "the", "plug", "ya", "drongo"}},
        {"Runnin on fumes, feedin, doin'", {"running", "on", "fumes", "feeding", "doing"}},
        // Only where the vocabulary knows the full word and not the short one.
        {"plug in at Dublin", {"plug", "in", "at", "dublin"}},
        {"Cord's gone. She's off.", {"cord", "is", "gone", "she", "is", "off"}},
        {"We're fine, I'm here, we'll see, they've won",
         {"we", "are", "fine", "i", "am", "here", "we", "will", "see", "they", "have", "won"}},
        {"Nooo! Ahhh!", {"no", "ah"}},
        {"a good'un", {"a", "good'un"}},
        {"top-up 'quoted' ... -", {"top", "up", "quoted"}},
        {"Wi-Fi's back, the wifi", {"wifi", "is", "back", "the", "wifi"}},
        {"", {}},
        {"!?", {}},
    };
    for (const auto& c : cases)
        EXPECT_THAT(spokenWords(c.text, known), ElementsAreArray(c.words)) << c.text;
}

struct ErrorsCase {
    std::vector<std::string> reference;
    std::vector<std::string> heard;
    std::size_t errors;
};

// With one side empty, the cost is the length of the other. One word heard as three different ones
// costs a substitution and two insertions, which makes 3.
TEST(WordErrors, CountSubstitutionsDeletionsAndInsertions) {
    const ErrorsCase cases[] = {
        {{"a", "b", "c"}, {"a", "b", "c"}, 0},
        {{"a", "b", "c"}, {"a", "x", "c"}, 1},
        {{"a", "b", "c"}, {"a", "c"}, 1},
        {{"a", "b", "c"}, {"a", "b", "x", "c"}, 1},
        {{"a", "b"}, {}, 2},
        {{}, {"x", "y"}, 2},
        // Heard more than was said: the rate may pass 1.
        {{"a"}, {"x", "y", "z"}, 3},
        // Two words swapped cost two.
        {{"a", "b", "c"}, {"b", "a", "c"}, 2},
    };
    // EXPECT lets the remaining cases run after a failure, and the message prints both lists to
    // tell which case it was.
    for (const auto& c : cases)
        EXPECT_EQ(wordErrors(c.reference, c.heard), c.errors)
            << ::testing::PrintToString(c.reference) << " heard as "
            << ::testing::PrintToString(c.heard);
}

}  // namespace
}  // namespace bellwick::test

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bellwick::test {

// Whether the recogniser's vocabulary holds a word.
using Vocabulary = std::function<bool(const std::string&)>;

// The words of a line as a listener would write them down, so that the same speech always
// scores the same: lower case, no punctuation, a compound the vocabulary knows written as one
// word ("wi-fi" is "wifi") and any other as its parts, a letter held three times or more said
// once ("Nooo" is "no"), a dropped g restored where the vocabulary only knows the full word
// ("runnin" and "doin'" are "running" and "doing"), and the short forms of is, are, am, will
// and have spelt out ("cord's" is "cord is").
std::vector<std::string> spokenWords(std::string_view text, const Vocabulary& known);

// Substitutions, deletions and insertions that turn `reference` into `heard`.
std::size_t wordErrors(const std::vector<std::string>& reference,
                       const std::vector<std::string>& heard);

}  // namespace bellwick::test

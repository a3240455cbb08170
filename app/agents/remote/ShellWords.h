#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bellwick {

// One word for a POSIX shell, whatever bytes it holds: in single quotes, each single quote
// written as '\''. Nothing inside is expanded, so a path or host name can never become a
// command.
std::string shellWord(std::string_view text);

// The fields of a text, each ended (or, the last, separated) by the byte: a script's output of
// fields that `printf '%s\000'` ends with a zero byte, a list of words and commas.
std::vector<std::string_view> fieldsOf(std::string_view text, char end);

// The text without the line ends it finishes with: ssh's messages, a command's one word.
std::string withoutLineEnds(std::string text);

}  // namespace bellwick

#pragma once

#include <string>
#include <string_view>

namespace bellwick {

// One word for a POSIX shell, whatever bytes it holds: in single quotes, each single quote
// written as '\''. Nothing inside is expanded, so a path or host name can never become a
// command.
std::string shellWord(std::string_view text);

}  // namespace bellwick

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bellwick {

// A host as `bellwick remote add` takes it: an alias of the user's ssh configuration or a host
// name, with an optional user ("me@buildbox"). Nothing that ssh would read as an option, a
// pattern, a token or a second word gets through.
struct RemoteHostName {
    std::string destination;  // as given, what ssh is told to reach
    std::string host;         // without the user: the name its Host block matches

    // None, with why in `problem`, for anything else.
    static std::optional<RemoteHostName> parse(std::string_view text, std::string* problem);
};

}  // namespace bellwick

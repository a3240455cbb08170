#pragma once

#include <string>
#include <string_view>

namespace bellwick::test {

// "NAME=value", as execve() takes the environment.
inline std::string environmentEntry(std::string_view name, std::string_view value) {
    std::string entry;
    entry.reserve(name.size() + 1 + value.size());
    entry.append(name).append(1, '=').append(value);
    return entry;
}

}  // namespace bellwick::test

#include "Forebears.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace bellwick {

int parentOf(int pid, const std::string& proc) {
    const std::string path = proc + "/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // The name in parentheses may hold anything, a ")" too: the fields follow the last one.
    // Four kilobytes hold the name (16 bytes at most) and the fields before the parent.
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return 0;
    const std::string_view stat(buffer, std::size_t(n));
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos || close + 4 >= stat.size()) return 0;
    // ") S 1234 ..."
    const std::string fields(stat.substr(close + 4));
    return std::max(0, std::atoi(fields.c_str()));
}

std::vector<int> forebearsOf(int pid, std::size_t cap, const std::string& proc) {
    std::vector<int> forebears;
    for (int at = parentOf(pid, proc); at > 1 && forebears.size() < cap; at = parentOf(at, proc)) {
        if (std::find(forebears.begin(), forebears.end(), at) != forebears.end()) break;
        forebears.push_back(at);
    }
    return forebears;
}

}  // namespace bellwick

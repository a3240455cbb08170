#pragma once

// The client end of a unix stream socket, as a hook run or a runaway script would use one.
// Header-only, so benchmarks can use it too.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace bellwick::test {

inline sockaddr_un unixAddress(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A connected socket, or -1; non-blocking on request.
inline int connectUnix(const std::filesystem::path& path, bool nonBlocking = false) {
    const int fd =
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) return -1;
    const sockaddr_un address = unixAddress(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// What a hook run does: connect, write, close.
inline bool sendOnce(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = connectUnix(path);
    if (fd < 0) return false;
    const bool sent = sendAll(fd, bytes);
    ::close(fd);
    return sent;
}

}  // namespace bellwick::test

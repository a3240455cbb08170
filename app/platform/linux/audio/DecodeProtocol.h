#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace bellwick::decodeprotocol {

// Between the audio engine and bellwick-decode, over socket pairs on the helper's stdin and
// stdout, native byte order (both ends are one build):
//   request:  uint32 kind (decode or speak), uint32 length, that many bytes: the file's path,
//             or the line to speak
//   response: uint32 status (ok or failed), uint64 sample count, the int16 samples
inline constexpr std::uint32_t decode = 0;
inline constexpr std::uint32_t speak = 1;
inline constexpr std::uint32_t ok = 0;
inline constexpr std::uint32_t failed = 1;
inline constexpr std::uint32_t maxPathBytes = 64 * 1024;
// A project's and a host's name, spelled out at worst.
inline constexpr std::uint32_t maxLineBytes = 512;

// Whole reads and writes on a socket, for the helper, which may wait as long as the app does;
// a peer that went away is an error, never a SIGPIPE. The app's end waits with a deadline.
inline bool receiveAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

inline bool sendAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace bellwick::decodeprotocol

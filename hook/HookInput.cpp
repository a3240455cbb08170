/*
 * Alternates a bounded poll with a single read until end of file, so a silent writer costs no more
 * than the time left before the deadline.
 */
#include "HookInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace bellwick {
namespace {

// Waits until fd is readable; false on timeout or error.
bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Rounds up, so 0.4 ms left still waits 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        // A hang-up or error also counts as ready: the read that follows then reports end of file
        // or the failure.
        if (ready > 0) return (entry.revents & POLLNVAL) == 0;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

std::optional<std::string> HookInput::read(int fd, std::size_t cap,
                                           std::chrono::steady_clock::time_point deadline) {
    std::string kept;
    bool over = false;
    static char chunk[64 * 1024];
    for (;;) {
        if (!waitReadable(fd, deadline)) return std::nullopt;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        const auto size = static_cast<std::size_t>(got);
        // The cap is inclusive: with cap 10 and 8 bytes kept, 2 more fit and 3 discard everything.
        if (!over && kept.size() + size <= cap) {
            kept.append(chunk, size);
        } else if (!over) {
            over = true;
            std::string().swap(kept);
        }
    }
    if (over) return std::nullopt;
    return kept;
}

}  // namespace bellwick

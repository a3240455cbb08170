/*
 * Deadline-bound waiting and writing for sockets. The writer tries to send first and waits only
 * when the socket is full, then sends what remains.
 */
#include "SocketWrite.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>

namespace bellwick {

using Clock = std::chrono::steady_clock;

bool waitForSocket(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Worked out anew each round, so interrupted polls do not extend the wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        // The cast cut off a fraction of a millisecond; one more keeps poll from waking early.
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        // Tested before the error flags, so data that arrived before a hang-up can still be read.
        if ((p.revents & events) != 0) return true;
        if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    }
}

bool writeAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitForSocket(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

}  // namespace bellwick

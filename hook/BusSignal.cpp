#include "BusSignal.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "BusMessage.h"
#include "SocketWrite.h"

namespace bellwick {
namespace {

using Clock = std::chrono::steady_clock;

// A connected, non-blocking socket, or -1. A unix connect never waits: a bus whose
// backlog is full refuses at once.
int connectTo(const BusSocket& target) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = target.abstract ? 1 : 0;
    const std::size_t room = sizeof address.sun_path - offset - (target.abstract ? 0 : 1);
    if (target.name.size() > room) return -1;
    std::memcpy(address.sun_path + offset, target.name.data(), target.name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               target.name.size() + (target.abstract ? 0 : 1));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The server's answer to our AUTH line: true for "OK <guid>".
bool authenticated(int fd, Clock::time_point deadline) {
    std::string line;
    char buffer[256];
    while (line.find("\r\n") == std::string::npos) {
        if (line.size() > 1024) return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            line.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitForSocket(fd, POLLIN, deadline))
            continue;
        return false;
    }
    return line.rfind("OK ", 0) == 0;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

bool send(int fd, std::string_view interface, std::string_view member, const Fields& fields,
          Clock::time_point deadline) {
    // EXTERNAL: the bus knows who we are from the socket; we name our uid in hex.
    std::string auth("\0AUTH EXTERNAL ", 15);
    auth += hexEncode(std::to_string(::geteuid()));
    auth += "\r\n";
    if (!writeAll(fd, auth, deadline) || !authenticated(fd, deadline)) return false;

    // The hello goes out first; its answer is not awaited, the bus reads our messages in order.
    std::string messages = "BEGIN\r\n";
    messages += helloMessage(1);
    messages += signalMessage(2, BusSignal::kPath, interface, member, fields);
    return writeAll(fd, messages, deadline);
}

}  // namespace

bool BusSignal::post(const std::vector<BusSocket>& sockets, std::string_view name,
                     std::chrono::steady_clock::time_point deadline, const Fields& fields) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
    const std::string_view interface = name.substr(0, dot);
    const std::string_view member = name.substr(dot + 1);

    for (const auto& target : sockets) {
        if (Clock::now() >= deadline) return false;
        const int fd = connectTo(target);
        if (fd < 0) continue;
        const bool posted = send(fd, interface, member, fields, deadline);
        ::close(fd);
        return posted;
    }
    return false;
}

}  // namespace bellwick

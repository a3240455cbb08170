#include "BusSignal.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace bellwick {
namespace {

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

std::uint64_t microsecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<std::uint64_t>(left.count()) : 0;
}

// Runs the connection until everything queued is written, the bus fails, or time is up.
bool flush(sd_bus* bus, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const int processed = sd_bus_process(bus, nullptr);
        if (processed < 0) return false;
        std::uint64_t queued = 0;
        if (sd_bus_get_n_queued_write(bus, &queued) < 0) return false;
        if (queued == 0) return true;
        if (processed > 0) continue;
        const std::uint64_t left = microsecondsLeft(deadline);
        if (left == 0) return false;
        if (sd_bus_wait(bus, left) < 0) return false;
    }
}

bool send(sd_bus* bus, int fd, const std::string& interface, const std::string& member,
          std::chrono::steady_clock::time_point deadline) {
    if (sd_bus_set_fd(bus, fd, fd) < 0) {
        ::close(fd);
        return false;
    }
    // The hello goes out first; its answer is not awaited, the bus reads our messages in order.
    if (sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_negotiate_fds(bus, 0) < 0 ||
        sd_bus_start(bus) < 0) {
        return false;
    }
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_signal(bus, &message, std::string(BusSignal::kPath).c_str(),
                                  interface.c_str(), member.c_str()) < 0) {
        return false;
    }
    const int sent = sd_bus_send(bus, message, nullptr);
    sd_bus_message_unref(message);
    return sent >= 0 && flush(bus, deadline);
}

}  // namespace

bool BusSignal::post(const std::vector<BusSocket>& sockets, std::string_view name,
                     std::chrono::steady_clock::time_point deadline) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
    const std::string interface(name.substr(0, dot));
    const std::string member(name.substr(dot + 1));

    for (const auto& target : sockets) {
        if (microsecondsLeft(deadline) == 0) return false;
        const int fd = connectTo(target);
        if (fd < 0) continue;
        sd_bus* bus = nullptr;
        if (sd_bus_new(&bus) < 0) {
            ::close(fd);
            return false;
        }
        const bool posted = send(bus, fd, interface, member, deadline);
        sd_bus_close_unref(bus);
        return posted;
    }
    return false;
}

}  // namespace bellwick

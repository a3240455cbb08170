/*
 * Asks the compositor over its local socket which process owns the focused window. One call
 * connects, sends a request with no payload, reads a fixed header, then a JSON body of the length
 * the header gives, and searches that tree. A failed exchange or unparsable reply yields none,
 * which the caller takes as unknown, while 0 means that no window's process is in front.
 */
#include "platform/linux/focus/SwayFrontWindow.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

namespace bellwick {
namespace {

constexpr std::string_view magic = "i3-ipc";
constexpr std::uint32_t getTree = 4;
constexpr std::uint32_t replyCap = 16u << 20;
// Sway answers at once; one that does not is not waited on for long.
constexpr auto answerTime = std::chrono::milliseconds(250);

class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Moves exactly `size` bytes or fails. The socket does not block, so each round polls for the time
// left and then takes what one call transfers, which may be only part. A size of 0 succeeds at
// once.
bool transfer(int fd, char* data, std::size_t size, bool sending,
              std::chrono::steady_clock::time_point deadline) {
    for (std::size_t done = 0; done < size;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, short(sending ? POLLOUT : POLLIN), 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // could end the process.
        const ssize_t n = sending ? ::send(fd, data + done, size - done, MSG_NOSIGNAL)
                                  : ::recv(fd, data + done, size - done, 0);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Depth first, the node before its children. The result points into the tree passed in, which must
// outlive it.
const nlohmann::json* focused(const nlohmann::json& node) {
    if (node.value("focused", false)) return &node;
    for (const char* list : {"nodes", "floating_nodes"}) {
        auto it = node.find(list);
        if (it == node.end() || !it->is_array()) continue;
        for (const auto& child : *it)
            if (auto* found = focused(child)) return found;
    }
    return nullptr;
}

}  // namespace

std::optional<int> SwayFrontWindow::frontProcess() {
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket_.string();
    // The path must leave room for the terminating zero, which the zeroed address already holds.
    if (socket.fd() < 0 || path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.data(), path.size());
    // A local socket connects at once or not at all.
    if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    // One deadline covers request, header and body together, so a slow peer cannot use the full
    // time for each.
    const auto deadline = std::chrono::steady_clock::now() + answerTime;
    char header[14];
    std::memcpy(header, magic.data(), magic.size());
    // Payload length, then message type; with the 6 bytes of magic before them they fill the 14 of
    // the header.
    const std::uint32_t request[2] = {0, getTree};
    std::memcpy(header + magic.size(), request, sizeof request);
    if (!transfer(socket.fd(), header, sizeof header, true, deadline) ||
        !transfer(socket.fd(), header, sizeof header, false, deadline) ||
        std::memcmp(header, magic.data(), magic.size()) != 0)
        return std::nullopt;
    std::uint32_t reply[2];
    std::memcpy(reply, header + magic.size(), sizeof reply);
    // The length comes from the peer and is checked before that much memory is allocated.
    if (reply[1] != getTree || reply[0] > replyCap) return std::nullopt;
    std::string body(reply[0], '\0');
    if (!transfer(socket.fd(), body.data(), body.size(), false, deadline)) return std::nullopt;
    const auto tree = nlohmann::json::parse(body, nullptr, false);
    if (tree.is_discarded()) return std::nullopt;
    const nlohmann::json* node = focused(tree);
    // The focus on an output or a workspace of its own: no window is in front.
    if (!node) return 0;
    auto pid = node->find("pid");
    return pid != node->end() && pid->is_number_integer() ? pid->get<int>() : 0;
}

}  // namespace bellwick

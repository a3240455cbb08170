#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bellwick {

// A socket the tool may write its line to instead of the bus.
struct AgentSocketTarget {
    std::string path;
    // A socket nobody listens on is left over from an ssh connection that ended; sshd cannot
    // bind the next one's while it is there.
    bool removeWhenStale = false;

    bool operator==(const AgentSocketTarget&) const = default;
};

class AgentSocketPost {
  public:
    using Environment = std::function<std::optional<std::string>(std::string_view)>;

    // In order: BELLWICK_AGENT_SOCKET when it is set (a container's bind mount, or any socket
    // the user points at), then the socket ssh forwards from the desktop to
    // ~/.bellwick/agent.sock.
    static std::vector<AgentSocketTarget> targets(const Environment& environment);

    // Connects to the socket and writes the line that `line` makes, then closes. Never waits
    // past the deadline. True once the whole line has been written.
    static bool post(const AgentSocketTarget& target, const std::function<std::string()>& line,
                     std::chrono::steady_clock::time_point deadline);
};

}  // namespace bellwick

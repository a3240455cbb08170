#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bellwick {

// One host's forwarding of its ~/.bellwick/agent.sock to this desktop's agent socket.
struct ForwardedHost {
    std::string host;          // the name its Host block matches
    std::string remoteSocket;  // absolute, on the host
    std::string localSocket;   // absolute, here
    bool operator==(const ForwardedHost&) const = default;
};

// The text of the user's ssh configuration that carries Bellwick's forwarding: its own file,
// ~/.ssh/bellwick.conf, with one Host block per host, and the one line of the user's
// ~/.ssh/config that includes it.
struct SshForwarding {
    static constexpr std::string_view fileName = "bellwick.conf";

    // bellwick.conf for these hosts, each once, in order.
    static std::string file(std::span<const ForwardedHost> hosts);

    // The config with the Include line (and the comment that says what it is) at the top, where
    // it applies to every host; none when the config includes bellwick.conf already. `target`
    // is the file as the line names it, "~/.ssh/bellwick.conf".
    static std::optional<std::string> withInclude(std::string_view config, std::string_view target);
    // The config without it; none when it holds none.
    static std::optional<std::string> withoutInclude(std::string_view config);
    static bool includes(std::string_view config);

    // Why ssh's configuration cannot carry this socket path ("...contains ':'"), or none.
    static std::optional<std::string> socketPathProblem(std::string_view path);
};

}  // namespace bellwick

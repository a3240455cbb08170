/*
 * Hands one line from the hook to the app over a Unix stream socket. targets() gives the
 * candidates in order, the socket named in the environment before the one under HOME, and post()
 * tries one of them within the caller's deadline. The line is built only once a connection stands,
 * so a refused target never asks for it. A refusing socket file may be removed, but only where its
 * target allows it.
 */
#include "AgentSocketPost.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "SocketWrite.h"
#include "agents/AgentLine.h"

namespace bellwick {
namespace {

using Clock = std::chrono::steady_clock;

// The socket file as it is now, when it is a socket of ours.
std::optional<ino_t> ownSocket(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
        return std::nullopt;
    return info.st_ino;
}

}  // namespace

std::vector<AgentSocketTarget> AgentSocketPost::targets(const Environment& environment) {
    std::vector<AgentSocketTarget> found;
    if (auto path = environment("BELLWICK_AGENT_SOCKET"); path && !path->empty())
        found.push_back({*path, false});
    // A HOME that is unset, empty or relative gives no target.
    if (auto home = environment("HOME"); home && home->starts_with('/'))
        found.push_back({*home + "/" + std::string(AgentLine::forwardedPath), true});
    return found;
}

bool AgentSocketPost::post(const AgentSocketTarget& target,
                           const std::function<std::string()>& line,
                           std::chrono::steady_clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero: with Linux's 108-byte field, at most 107
    // characters.
    if (target.path.empty() || target.path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, target.path.c_str(), target.path.size() + 1);
    if (Clock::now() >= deadline) return false;

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A unix connect never waits: a socket whose queue is full refuses at once.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == ECONNREFUSED && target.removeWhenStale) {
            // Only the file that refused, in case a new connection has just bound a new one.
            const auto before = ownSocket(target.path);
            const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            const bool refused = probe >= 0 &&
                                 ::connect(probe, reinterpret_cast<const sockaddr*>(&address),
                                           sizeof address) != 0 &&
                                 errno == ECONNREFUSED;
            if (probe >= 0) ::close(probe);
            // Removal needs a second refusal and the same inode before and after it. A file that
            // has been replaced under another inode, or that accepts the probe, stays.
            if (before && refused && ownSocket(target.path) == before)
                ::unlink(target.path.c_str());
        }
        return false;
    }
    const bool written = writeAll(fd, line(), deadline);
    ::close(fd);
    return written;
}

}  // namespace bellwick

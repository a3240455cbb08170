/*
 * Runs a dbus-daemon as a child process, listening on a socket in the object's own folder, and
 * ends it with the object. The constructor returns only after the daemon has printed its address
 * on a pipe, so clients can connect at once. A failed start throws, with the child killed and
 * reaped.
 */
#include "PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace bellwick::test {

PrivateBus::PrivateBus() {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The copy on descriptor 1 loses close-on-exec, so the daemon keeps this one and not the
    // pipe's original ends.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    const std::string listen = "--address=unix:path=" + socketPath().string();
    std::vector<const char*> argv = {"dbus-daemon",       "--session",    "--nofork", "--nopidfile",
                                     "--print-address=1", listen.c_str(), nullptr};
    const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr,
                                     const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start dbus-daemon");
    }

    // The daemon prints its address once it listens.
    char chunk[512];
    while (address_.find('\n') == std::string::npos) {
        pollfd entry{pipe[0], POLLIN, 0};
        // The ten seconds apply to each wait, not to the whole start.
        if (::poll(&entry, 1, 10000) <= 0) break;
        const ssize_t got = ::read(pipe[0], chunk, sizeof chunk);
        // Zero is end of file: the daemon quit before finishing the line.
        if (got <= 0) break;
        address_.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    if (const auto end = address_.find('\n'); end != std::string::npos) {
        address_.resize(end);
    } else {
        // Half an address is useless, so it counts as none.
        address_.clear();
    }
    if (address_.empty()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("dbus-daemon did not start");
    }
}

PrivateBus& PrivateBus::shared() {
    // Built on first use; if that throws, the next call tries again.
    static PrivateBus bus;
    return bus;
}

PrivateBus::~PrivateBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace bellwick::test

/*
 * Finds the clients that show a pane by running tmux's list-clients and filtering the pairs of
 * process ids it prints. The child's output comes back through a pipe, read under a deadline. A
 * run that fails gives empty text and so an empty list, just as when no client shows the pane.
 */
#include "platform/linux/focus/TmuxClients.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

namespace bellwick {
namespace {

// The server answers in a few milliseconds; a hung one is not waited on.
constexpr auto answerTime = std::chrono::milliseconds(250);
constexpr std::size_t outputCap = std::size_t{64} * 1024;

// Starts the program without a shell, so the socket path and the format string arrive exactly as
// given.
std::string run(const std::vector<std::string>& argv) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings of argv, which outlive the spawn call; the list must end in
    // a null.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string output;
    if (spawned == 0) {
        const auto deadline = std::chrono::steady_clock::now() + answerTime;
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{pipe[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
                ::kill(child, SIGKILL);
                output.clear();
                break;
            }
            // At the end of output poll also wakes, and read then returns 0.
            const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, std::size_t(n));
            if (output.size() > outputCap) break;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Output counts only after a normal exit with status 0; partial text from a failed run is
        // dropped.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output.clear();
    }
    ::close(pipe[0]);
    return output;
}

}  // namespace

std::vector<int> TmuxClients::showing(int panePid, const std::string& socket) const {
    // In a client's line, the pane is the active one of its session's active window.
    const std::string lines =
        run({program_, "-S", socket, "list-clients", "-F", "#{client_pid} #{pane_pid}"});
    std::vector<int> clients;
    std::istringstream in(lines);
    // With the lines "410 390" and "420 395", a panePid of 390 gives only 410. Several clients may
    // show one pane, so all matches are kept.
    for (int client = 0, pane = 0; in >> client >> pane;)
        if (pane == panePid) clients.push_back(client);
    return clients;
}

}  // namespace bellwick

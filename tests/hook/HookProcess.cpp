/*
 * Starts the hook program as a child, feeds its standard input from a thread and collects its
 * output, exit status and running time. Output goes to memory files that are read once the child
 * is gone, so nothing has to drain them meanwhile. The order at the end matters: wait or kill,
 * reap, join the writer, and only then close an input that was to stay open.
 */
#include "HookProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "support/EnvironmentEntry.h"

namespace bellwick::test {
namespace {

// The child wrote through a duplicate of this descriptor and so moved the shared offset to the
// end; without the seek the text would come back empty.
std::string readAll(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char chunk[4096];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
}

// Returns how much was taken, which may be less than all: once the child is gone and no read end
// is left, write() fails with EPIPE and the loop ends.
std::size_t writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    return done;
}

}  // namespace

std::vector<std::string> HookProcess::environment(
    const std::map<std::string, std::string>& variables) {
    std::vector<std::string> env;
    env.reserve(variables.size() + 3);
    for (const auto& [name, value] : variables) env.push_back(environmentEntry(name, value));
    // A value the caller set wins, so no name is in the list twice.
    for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(passed); value && !variables.contains(passed)) {
            env.push_back(environmentEntry(passed, value));
        }
    }
    return env;
}

HookResult HookProcess::run(const std::vector<std::string>& args,
                            const std::vector<std::string>& environment, const HookInputPlan& input,
                            const std::function<void(pid_t)>& whileRunning) {
    // A writer whose reader died must see an error, not die.
    ::signal(SIGPIPE, SIG_IGN);

    int pipe[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see its end. The copies dup2 makes on 0, 1 and 2 don't have the flag.
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int out = ::memfd_create("hook-stdout", MFD_CLOEXEC);
    const int err = ::memfd_create("hook-stderr", MFD_CLOEXEC);
    if (out < 0 || err < 0) throw std::runtime_error("memfd_create failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);

    std::vector<char*> argv;
    std::string program = BELLWICK_HOOK_PATH;
    argv.push_back(program.data());
    // argv needs writable strings that outlive the spawn, and the copies must not be resized once
    // their pointers are taken.
    std::vector<std::string> argCopies = args;
    for (auto& arg : argCopies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopies = environment;
    std::vector<char*> envp;
    envp.reserve(envCopies.size() + 1);
    for (auto& entry : envCopies) envp.push_back(entry.data());
    envp.push_back(nullptr);

    HookResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[0]);
    if (spawned != 0) {
        ::close(pipe[1]);
        ::close(out);
        ::close(err);
        throw std::runtime_error("cannot start " + program);
    }
    // A pidfd can be polled with a timeout, which waitpid() doesn't offer.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));

    const int writeEnd = pipe[1];
    // Input larger than the pipe's buffer blocks the writer until the child reads, so it must not
    // hold up the timeout below.
    std::thread writer([&] {
        result.inputWritten = writeAll(writeEnd, input.bytes);
        if (input.close) ::close(writeEnd);
    });
    if (whileRunning) whileRunning(pid);

    pollfd entry{pidfd, POLLIN, 0};
    // A child still running after 20 seconds, or one without a pidfd, counts as not ended and is
    // killed.
    const bool ended = pidfd >= 0 && ::poll(&entry, 1, 20000) == 1;
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (pidfd >= 0) ::close(pidfd);
    // The child is reaped by now, so a blocked write has failed and the join returns; after it
    // inputWritten can be read without a race.
    writer.join();
    if (!input.close) ::close(writeEnd);

    result.exited = ended && WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readAll(out);
    result.err = readAll(err);
    ::close(out);
    ::close(err);
    return result;
}

}  // namespace bellwick::test

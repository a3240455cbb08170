/*
 * Runs a child process by fork and exec and collects how it ended. The argument array is built
 * before the fork, the child's three standard streams are pointed at descriptors opened here, and
 * a result counts as started once the fork has succeeded. One way of running pumps input and
 * output through pipes in a poll loop until both outputs end; the other appends the output to a
 * file and polls for the exit itself. At the limit the child gets SIGKILL and is then reaped.
 */
#include "platform/linux/remote/ProcessRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace bellwick {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    void closeBoth() {
        close(read);
        close(write);
    }
};

// In the child between fork and exec: system calls only.
[[noreturn]] void become(char* const argv[], int in, int out, int err) {
    // The dup2 copies lose close-on-exec, so these three survive the exec while the originals
    // close. A failure here or in exec shows as status 127, with started still true.
    if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0)
        ::_exit(127);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execvp(argv[0], argv);
    ::_exit(127);
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The pointers borrow from argv, which must outlive the result.
std::vector<char*> argumentVector(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

}  // namespace

ProcessResult runProcessLogged(const std::vector<std::string>& argv,
                               const std::filesystem::path& log, std::chrono::milliseconds limit) {
    ProcessResult result;
    if (argv.empty()) return result;
    auto args = argumentVector(argv);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) {
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) become(args.data(), in, out, out);
    ::close(in);
    ::close(out);
    if (pid < 0) return result;
    result.started = true;
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            result.status = waitFor(pid);
            return result;
        }
        ::poll(nullptr, 0, 5);
    }
    // The loop's waitpid has already reaped the child, so its status is decoded here rather than
    // waited for again.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ProcessResult runProcess(const std::vector<std::string>& argv, std::string_view input,
                         std::chrono::milliseconds limit) {
    ProcessResult result;
    if (argv.empty()) return result;
    auto args = argumentVector(argv);

    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        in.closeBoth();
        out.closeBoth();
        err.closeBoth();
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) become(args.data(), in.read, out.write, err.write);
    // While this process held a write end of the outputs, the reads below would never come to an
    // end of file.
    Pipe::close(in.read);
    Pipe::close(out.write);
    Pipe::close(err.write);
    if (pid < 0) {
        Pipe::close(in.write);
        Pipe::close(out.read);
        Pipe::close(err.read);
        return result;
    }
    result.started = true;
    // Poll promises room for some bytes, not for all of input: a blocking write could stall here
    // while the child waits for its full output pipe to be read.
    for (int fd : {in.write, out.read, err.read})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (input.empty()) Pipe::close(in.write);

    const auto deadline = Clock::now() + limit;
    std::array<char, 65536> buffer{};
    while (out.read >= 0 || err.read >= 0) {
        std::array<pollfd, 3> polled{};
        nfds_t count = 0;
        for (int fd : {out.read, err.read})
            if (fd >= 0) polled[count++] = {fd, POLLIN, 0};
        if (in.write >= 0) polled[count++] = {in.write, POLLOUT, 0};
        // Rounded up, so 0.4 ms left still waits 1 ms instead of counting as over.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        const int ready = ::poll(polled.data(), count, static_cast<int>(left.count()));
        // After an interrupt each revents is still 0, so the pass does nothing and the time left
        // is worked out again.
        if (ready < 0 && errno != EINTR) break;
        for (nfds_t i = 0; i < count; ++i) {
            const pollfd& p = polled[i];
            // Any event counts: a pipe whose writers are gone can report POLLHUP without POLLIN,
            // and the read of 0 bytes that follows is how its end is seen.
            if (p.revents == 0) continue;
            if (p.fd == in.write) {
                const ssize_t n = ::write(in.write, input.data(), input.size());
                // With 100000 bytes to send and 65536 taken, 34464 wait for the next turn.
                if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || input.empty())
                    Pipe::close(in.write);
                continue;
            }
            const ssize_t n = ::read(p.fd, buffer.data(), buffer.size());
            if (n > 0) {
                (p.fd == out.read ? result.out : result.err)
                    .append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                Pipe::close(p.fd == out.read ? out.read : err.read);
            }
        }
    }
    // Closed before the wait, so a child still reading its input sees the end instead of holding
    // up waitFor.
    Pipe::close(in.write);
    Pipe::close(out.read);
    Pipe::close(err.read);
    if (result.timedOut) ::kill(pid, SIGKILL);
    result.status = waitFor(pid);
    return result;
}

}  // namespace bellwick

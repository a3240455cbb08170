#include "platform/linux/audio/HelperLaunch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace bellwick {
namespace {

// FFmpeg's libraries map about 300 MB; five minutes of decoded audio and its conversion take
// about 200 MB more at their peak.
constexpr rlim_t addressSpaceBytes = rlim_t{1} << 30;
// The helper leaves on its own once it has used half of this (see decode/main.cpp).
constexpr rlim_t processorSeconds = 30;

// Moves a descriptor above the standard three, so that putting the child's ends in place
// cannot overwrite one with the other.
int aboveStdio(int fd) {
    if (fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

void closeAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

// In the child between fork and exec: system calls only.
[[noreturn]] void becomeHelper(const char* path, char* const argv[], int input, int output,
                               int errors, pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the parent was gone before the line above
    if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        ::dup2(errors, STDERR_FILENO) < 0)
        ::_exit(127);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit noCore{0, 0};
    const rlimit cpu{processorSeconds, processorSeconds};
    const rlimit memory{addressSpaceBytes, addressSpaceBytes};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0 ||
        (helperAddressSpaceLimited && ::setrlimit(RLIMIT_AS, &memory) != 0))
        ::_exit(127);
    ::execve(path, argv, environ);
    ::_exit(127);
}

}  // namespace

std::optional<LaunchedHelper> launchHelper(const std::filesystem::path& program) {
    if (::access(program.c_str(), X_OK) != 0) return std::nullopt;
    int in[2], out[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return std::nullopt;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out) != 0) {
        closeAll({in[0], in[1]});
        return std::nullopt;
    }
    const int childIn = aboveStdio(in[0]);
    const int childOut = aboveStdio(out[1]);
    // FFmpeg's own complaints about a damaged file are not ours to show.
    const int errors = aboveStdio(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    const pid_t parent = ::getpid();
    const pid_t pid = childIn < 0 || childOut < 0 || errors < 0 ? -1 : ::fork();
    if (pid == 0) becomeHelper(path.c_str(), argv, childIn, childOut, errors, parent);
    closeAll({childIn, childOut, errors});
    if (pid < 0) {
        closeAll({in[1], out[0]});
        return std::nullopt;
    }
    return LaunchedHelper{pid, in[1], out[0]};
}

}  // namespace bellwick

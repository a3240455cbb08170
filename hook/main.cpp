// The hook tool the coding agents run. The agents wait for it, so it never prints, never
// blocks for long and always exits 0.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "BusSignal.h"
#include "Forebears.h"
#include "HookContext.h"
#include "HookEvent.h"
#include "HookInput.h"
#include "SessionBusAddress.h"

namespace {

using Clock = std::chrono::steady_clock;

// An agent that never closes our input must not hold its hook forever.
constexpr auto kInputTime = std::chrono::seconds(2);
// A local bus answers in well under a millisecond; one that does not is given up on.
constexpr auto kBusTime = std::chrono::milliseconds(150);

void leave(int) { _exit(0); }

void exitQuietlyOnSignals() {
    struct sigaction action {};
    action.sa_handler = leave;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM}) {
        sigaction(signal, &action, nullptr);
    }
    // A vanished bus or reader is an error return, not a death; a read from a terminal
    // while in the background fails instead of stopping the tool.
    action.sa_handler = SIG_IGN;
    for (const int signal : {SIGPIPE, SIGTTIN, SIGTTOU}) sigaction(signal, &action, nullptr);
}

// With a standard descriptor closed, the bus socket could take its number and any stray
// diagnostic would land on the bus.
void keepStandardDescriptorsTaken() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0) return;
        if (null != fd) {
            dup2(null, fd);
            close(null);
        } else {
            fcntl(fd, F_SETFD, 0);
        }
    }
}

void run(int argc, char** argv) {
    const auto start = Clock::now();
    std::vector<std::string_view> args;
    for (int i = 1; i < argc && i <= 2; ++i) args.emplace_back(argv[i]);

    std::optional<std::string> input;
    const auto name = bellwick::hookNotificationName(args, [start, &input] {
        input =
            bellwick::HookInput::read(STDIN_FILENO, bellwick::HookInput::kCap, start + kInputTime);
        return input;
    });
    if (!name) return;
    char folder[PATH_MAX];
    const int parent = getppid();
    // Read now: the shell that ran the tool ends with it, and its forebears with it from view.
    const auto ancestors = bellwick::forebearsOf(parent, bellwick::AgentEventContext::ancestorsCap);
    auto fields = bellwick::hookContext(parent, ancestors,
                                        getcwd(folder, sizeof folder) ? folder : "", input);
    // Process ids mean something only in the namespace they come from.
    char space[64];
    const ssize_t length = readlink("/proc/self/ns/pid", space, sizeof space - 1);
    if (length > 0 && !fields.empty() && fields.front().first == "pid")
        fields.emplace_back("pidns", std::string(space, std::size_t(length)));

    const auto sockets = bellwick::SessionBusAddress::resolve(
        [](std::string_view variable) -> std::optional<std::string> {
            const char* value = std::getenv(std::string(variable).c_str());
            if (value == nullptr) return std::nullopt;
            return std::string(value);
        },
        getuid());
    if (sockets.empty()) return;
    bellwick::BusSignal::post(sockets, *name, Clock::now() + kBusTime, fields);
}

}  // namespace

int main(int argc, char** argv) {
    keepStandardDescriptorsTaken();
    exitQuietlyOnSignals();
    try {
        run(argc, argv);
    } catch (...) {
    }
    return 0;
}

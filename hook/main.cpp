// The hook tool the coding agents run. The agents wait for it, so it never prints, never
// blocks for long and always exits 0.
#include <fcntl.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AgentSocketPost.h"
#include "BusSignal.h"
#include "Forebears.h"
#include "HookContext.h"
#include "HookEvent.h"
#include "HookInput.h"
#include "SessionBusAddress.h"
#include "agents/AgentLine.h"

namespace {

using Clock = std::chrono::steady_clock;

// An agent that never closes our input must not hold its hook forever.
constexpr auto kInputTime = std::chrono::seconds(2);
// The input only for its context (the session, the folder), when the event is decided without
// it: an agent writes it before it waits for us, so what is not there by then is gone without.
constexpr auto kContextInputTime = std::chrono::milliseconds(100);
// A local bus or socket answers in well under a millisecond; one that does not is given up on.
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

std::optional<std::string> variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// What the tool tells of the event, from this machine, its working folder, the process that ran
// the tool and the input if it was read. The forebears are read now, while the shell that ran
// the tool still waits for it: the app weighs the event after they may have gone.
bellwick::AgentEventContext eventContext(const std::optional<std::string>& input) {
    utsname names{};
    const std::string_view host = ::uname(&names) == 0 ? names.nodename : "";
    char folder[PATH_MAX];
    const std::string_view working = ::getcwd(folder, sizeof folder) ? folder : "";
    const int parent = ::getppid();
    return bellwick::hookContext(
        host, parent, bellwick::forebearsOf(parent, bellwick::AgentEventContext::ancestorsLimit),
        working, input);
}

// Process ids mean something only in the namespace they come from ("pid:[4026531836]").
std::string pidNamespace() {
    char space[64];
    const ssize_t length = ::readlink("/proc/self/ns/pid", space, sizeof space - 1);
    return length > 0 ? std::string(space, std::size_t(length)) : std::string();
}

void run(int argc, char** argv) {
    const auto start = Clock::now();
    std::vector<std::string_view> args;
    for (int i = 1; i < argc && i <= 2; ++i) args.emplace_back(argv[i]);

    std::optional<std::string> input;
    const auto chosen = bellwick::hookEvent(args, [start, &input] {
        input =
            bellwick::HookInput::read(STDIN_FILENO, bellwick::HookInput::kCap, start + kInputTime);
        return input;
    });
    if (!chosen) return;
    if (!input && !isatty(STDIN_FILENO))
        input = bellwick::HookInput::read(STDIN_FILENO, bellwick::HookInput::kCap,
                                          Clock::now() + kContextInputTime);
    const auto context = eventContext(input);

    // Every way out shares one deadline: a hung peer costs no more than a hung bus did.
    const auto deadline = Clock::now() + kBusTime;
    // A socket first: a machine reached over ssh may have a session bus of its own that no
    // Bellwick listens on.
    for (const auto& target : bellwick::AgentSocketPost::targets(variable)) {
        // The line leaves the process fields out: they mean nothing where a line may come from.
        if (bellwick::AgentSocketPost::post(
                target,
                [&] {
                    return bellwick::AgentLine::format(chosen->agent->name, chosen->event->member,
                                                       context);
                },
                deadline))
            return;
    }

    const auto sockets = bellwick::SessionBusAddress::resolve(variable, getuid());
    if (sockets.empty()) return;
    bellwick::BusSignal::post(sockets, bellwick::notificationName(*chosen->agent, *chosen->event),
                              deadline, bellwick::busFields(context, pidNamespace()));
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

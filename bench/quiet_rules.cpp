// What the rules that hold a sound back cost on a hook's way to its sound: the whole table
// weighing one agent's event (the settings as they come, and every rule on with nothing
// holding), and the terminal-in-front question asked of a real X11 window manager (Xvfb and
// openbox, two round trips and /proc) and of tmux (one tmux command). Prints figures; asserts
// nothing.
//
//   bench_quiet_rules [asks=200000] [focus-asks=300]
//
// Goal: the rules add at most 1 ms to a hook's path to its sound.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/files/PosixFiles.h"
#include "platform/linux/focus/LinuxTerminalFocus.h"
#include "platform/linux/focus/X11FrontWindow.h"
#include "settings/SettingsStore.h"
#include "sounds/quiet/QuietPolicy.h"
#include "support/FakeDesktop.h"
#include "support/FakeLoginItem.h"
#include "support/FakeWallClock.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"

#include "GuardedMain.h"
#include "shell/PrivateDesktop.h"
#include "shell/X11Windows.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"
#include "support/VirtualQueue.h"

namespace {

using namespace bellwick;
using namespace bellwick::test;
using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nanoseconds per weighing of one agent's "done" event.
double weigh(const QuietPolicy& policy, const TimePoint& now, int asks) {
    SoundOrigin origin{SoundOrigin::Kind::agentDone, {}};
    origin.context.agentPid = 4242;
    origin.context.agentAncestors = {4241, 4240, 1};
    std::size_t held = 0;
    const auto start = Clock::now();
    for (int i = 0; i < asks; ++i)
        held += policy.holdReason({"Claude", "claude_done", origin, now, std::nullopt}).has_value();
    const auto took = Clock::now() - start;
    if (held != 0) std::printf("  (held %zu)\n", held);
    return std::chrono::duration<double, std::nano>(took).count() / asks;
}

void tableFigures(int asks) {
    MemoryDefaults defaults;
    VirtualQueue queue;
    FakeLoginItem login;
    RecordingAppPresence presence;
    PosixFiles files;
    SettingsStore store(SettingsPorts{defaults, queue, login, presence, files, Resources{}});
    FakeWallClock wall(queue, 12, 0);
    FakeDoNotDisturb doNotDisturb;
    FakeTerminalFocus focus;
    focus.front[4242] = InFront::no;
    QuietPolicy policy(QuietPorts{store, &wall, &doNotDisturb, &focus, {}});
    std::printf("the rule table, one agent event weighed (%d times):\n", asks);
    std::printf("  %-48s %8.0f ns\n", "settings as they come", weigh(policy, queue.now(), asks));
    store.quietHoursEnabled = true;
    store.quietHoursFrom = 22 * 60.0;
    store.quietHoursTo = 7 * 60.0;
    store.quietWhileAgentInFront = true;
    store.doNotDisturbExceptNeedsYou = true;
    std::printf("  %-48s %8.0f ns\n", "every rule on, none holds (focus port faked)",
                weigh(policy, queue.now(), asks));
}

// A window of this program's own, named for the process given, made active by openbox.
std::uint32_t activeWindowFor(X11Windows& x11, const std::string& display, int pid) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    auto atom = [c](const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const std::uint32_t a = reply ? reply->atom : 0;
        std::free(reply);
        return a;
    };
    const auto pid32 = std::uint32_t(pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid32);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 8,
                        "terminal");
    xcb_map_window(c, window);
    xcb_flush(c);
    runQtLoopUntil([&] { return !x11.clients("terminal").empty(); }, std::chrono::seconds(10));
    x11.activate(window);
    runQtLoopUntil([&] { return x11.activeWindow() == window; }, std::chrono::seconds(10));
    return window;  // the connection stays open: the window lives with it
}

void focusFigures(int asks) {
    PrivateDesktop desktop;
    if (!desktop.ok()) {
        std::printf("focus: no desktop (%s)\n", desktop.error().c_str());
        return;
    }
    TempDir home;
    const std::map<std::string, std::string> env{
        {"DISPLAY", desktop.display()}, {"HOME", home.path().string()}, {"PATH", "/usr/bin:/bin"}};
    ChildProcess wm({"/usr/bin/openbox", "--sm-disable"}, env, home / "openbox.log");
    X11Windows x11(desktop.display());
    if (!runQtLoopUntil([&] { return x11.hasWindowManager(); }, std::chrono::seconds(10))) {
        std::printf("focus: openbox did not start\n");
        return;
    }
    // The agent: a child of this program, whose window is in front.
    const pid_t agent = ::fork();
    if (agent == 0) {
        ::execl("/bin/sleep", "sleep", "60", nullptr);
        ::_exit(1);
    }
    activeWindowFor(x11, desktop.display(), ::getpid());
    LinuxTerminalFocus focus(std::make_unique<X11FrontWindow>(desktop.display()));
    std::vector<double> front, behind, tmux;
    for (int i = 0; i < asks; ++i) {
        const auto start = Clock::now();
        const bool yes = focus.inFront({int(agent)}) == InFront::yes;
        front.push_back(microseconds(Clock::now() - start));
        if (!yes) std::printf("  (not in front?)\n");
    }
    // Not in front: the lineage is walked to its end in /proc first.
    for (int i = 0; i < asks; ++i) {
        const auto start = Clock::now();
        (void)focus.inFront({1});
        behind.push_back(microseconds(Clock::now() - start));
    }
    std::printf("the terminal in front on X11 (Xvfb, openbox), %d asks:\n", asks);
    std::printf("  %-48s %8.1f us median\n", "in front", median(front));
    std::printf("  %-48s %8.1f us median\n", "behind", median(behind));

    // In tmux the server is asked with its command line: an agent in a pane, nobody attached.
    const auto socket = home / "tmux.sock";
    const std::string tmuxCommand = "tmux -S '" + socket.string() + "' -f /dev/null ";
    if (std::system((tmuxCommand + "new-session -d 'exec sleep 60'").c_str()) == 0) {
        FILE* pipe = ::popen((tmuxCommand + "display -p '#{pane_pid}'").c_str(), "r");
        int pane = 0;
        if (pipe && std::fscanf(pipe, "%d", &pane) != 1) pane = 0;
        if (pipe) ::pclose(pipe);
        auto timed = [&](const char* what) {
            tmux.clear();
            for (int i = 0; i < std::min(asks, 50) && pane > 0; ++i) {
                const auto start = Clock::now();
                (void)focus.inFront({pane});
                tmux.push_back(microseconds(Clock::now() - start));
            }
            std::printf("  %-48s %8.1f us median\n", what, median(tmux));
        };
        timed("an agent in tmux, no client under the window");
        // A client attached from a terminal in front: tmux itself is asked.
        const pid_t client = ::fork();
        if (client == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            const std::string attach = "TERM=xterm " + tmuxCommand + "attach";
            ::execl("/usr/bin/script", "script", "-qfec", attach.c_str(), "/dev/null", nullptr);
            ::_exit(1);
        }
        runQtLoopUntil([&] {
            FILE* list = ::popen((tmuxCommand + "list-clients").c_str(), "r");
            char line[256] = {};
            const bool attached = list && std::fgets(line, sizeof line, list);
            if (list) ::pclose(list);
            return attached;
        });
        timed("an agent in tmux, its client in front (one tmux command)");
        ::kill(client, SIGKILL);
        ::waitpid(client, nullptr, 0);
        (void)std::system((tmuxCommand + "kill-server").c_str());
    }
    ::kill(agent, SIGKILL);
    ::waitpid(agent, nullptr, 0);
}

int runBenchmark(int argc, char** argv) {
    const int asks = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int focusAsks = argc > 2 ? std::atoi(argv[2]) : 300;
    ensureQtApplication();
    tableFigures(asks);
    focusFigures(focusAsks);
    std::printf("goal: at most 1000 us added to a hook's path to its sound\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bellwick::bench::guardedMain(argc, argv, runBenchmark); }

// The terminal-in-front adapter against real desktops: Xvfb with a real window manager
// (openbox), sway headless over its IPC, and tmux with a client attached in a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "FakeTerminal.h"
#include "PrivateDesktop.h"
#include "SwayDesktop.h"
#include "X11Windows.h"
#include "platform/linux/focus/LinuxTerminalFocus.h"
#include "platform/linux/focus/SwayFrontWindow.h"
#include "platform/linux/focus/X11FrontWindow.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a command through the shell and returns its standard output without the trailing newlines,
// so a result can be compared with "" or given to atoi. The exit status is dropped, and a pipe
// that fails to open gives the same empty string as a command that prints nothing.
std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// A tmux server of the test's own, at a socket in its folder.
class Tmux {
  public:
    explicit Tmux(const fs::path& socket) : socket_(socket) {}
    // Ends the server together with the programs in its panes. A Tmux declared after the terminals
    // is destroyed before them. When no server runs, tmux's complaint is discarded.
    ~Tmux() { (void)run("kill-server"); }
    std::string run(const std::string& arguments) const {
        // The socket given with -S keeps these commands away from a tmux the user has running, and
        // /dev/null as configuration leaves tmux at its defaults. Errors are joined to the output,
        // so for a command that is silent on success "" means it worked.
        return output("tmux -S '" + socket_.string() + "' -f /dev/null " + arguments + " 2>&1");
    }
    std::string attachCommand() const {
        // A tmux client needs a terminal, so script runs it on a pseudo-terminal and throws the
        // recording away. The session "agents" must exist before this is run.
        return "TERM=xterm exec script -qfec \"tmux -S '" + socket_.string() +
               "' attach -t agents\" /dev/null";
    }

  private:
    fs::path socket_;
};

// Gives each test its own X display, without a window manager until startWindowManager is called:
// one test depends on there being none.
class X11FocusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureWidgetApplication();
        // A fatal failure here makes gtest skip the test body, so the tests can take the display
        // for granted.
        ASSERT_TRUE(desktop.ok()) << desktop.error();
        env = {{"DISPLAY", desktop.display()},
               {"HOME", home.path().string()},
               {"XDG_RUNTIME_DIR", home.path().string()},
               {"PATH", "/usr/bin:/bin"},
               {"QT_QPA_PLATFORM", "xcb"}};
        x11 = std::make_unique<X11Windows>(desktop.display());
    }
    // Openbox as it comes, but a window that appears does not take the focus: only the test
    // moves it.
    void startWindowManager() {
        const auto config = home.write(
            "rc.xml",
            "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><focus><focusNew>no</focusNew>"
            "<followMouse>no</followMouse></focus></openbox_config>\n");
        wm.emplace(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable", "--config-file",
                                            config.string()},
                   env, home / "openbox.log");
        // Openbox starts in a process of its own, so the tests go on only once it has announced
        // itself on the display; activate depends on it.
        ASSERT_TRUE(runQtLoopUntil([&] { return x11->hasWindowManager(); }, 10s))
            << "openbox comes with scripts/deps.sh test";
    }
    // Polls until a window with this title is listed, as a terminal's window can appear some time
    // after its process starts. Returns the first match, or 0 when none came in time.
    std::uint32_t windowOf(const std::string& title) {
        std::uint32_t id = 0;
        runQtLoopUntil([&] {
            auto found = x11->clients(title);
            if (!found.empty()) id = found.front().id;
            return id != 0;
        });
        return id;
    }
    // Activation is a request that the window manager carries out later. Waiting until the active
    // window reads back as the one asked for keeps the next inFront from seeing the old one.
    void activate(std::uint32_t window) {
        x11->activate(window);
        ASSERT_TRUE(runQtLoopUntil([&] { return x11->activeWindow() == window; }));
    }

    // Destruction runs from the last member to the first, so openbox and the X11Windows go before
    // the folder and the display they use.
    PrivateDesktop desktop;
    TempDir home;
    std::map<std::string, std::string> env;
    std::unique_ptr<X11Windows> x11;
    std::optional<ChildProcess> wm;
};

TEST_F(X11FocusTest, TheAgentIsInFrontWhileItsTerminalWindowIsActive) {
    startWindowManager();
    FakeTerminal terminal("Agent terminal", env);
    FakeTerminal other("Other window", env);
    ASSERT_TRUE(terminal.shown() && other.shown());
    // With exec the shell becomes the sleep instead of waiting for it as a parent.
    const auto agent = terminal.run("exec sleep 600");
    const auto stranger = other.run("exec sleep 600");
    ASSERT_TRUE(agent && stranger);
    const auto terminalWindow = windowOf("Agent terminal");
    const auto otherWindow = windowOf("Other window");
    ASSERT_TRUE(terminalWindow && otherWindow);

    LinuxTerminalFocus focus(std::make_unique<X11FrontWindow>(desktop.display()));
    activate(terminalWindow);
    EXPECT_EQ(focus.inFront({*agent}), InFront::yes);
    EXPECT_EQ(focus.inFront({terminal.pid()}), InFront::yes) << "the terminal itself";
    // The shell that ran the tool has ended by now; the forebears it told still count.
    constexpr int ended = 4194000;
    // An ended process at the head of the list must not stop the search: the live one after it
    // still decides. The number lies just below 4194304, the highest pid limit Linux allows, so a
    // running process is unlikely to have it.
    EXPECT_EQ(focus.inFront({ended, *agent}), InFront::yes);
    EXPECT_EQ(focus.inFront({ended}), InFront::no);
    EXPECT_EQ(focus.inFront({*stranger}), InFront::no);
    // The same focus object is asked again after the switch, so both answers have to flip; one
    // remembered from the first round would fail here.
    activate(otherWindow);
    EXPECT_EQ(focus.inFront({*agent}), InFront::no);
    EXPECT_EQ(focus.inFront({*stranger}), InFront::yes);
    // A pid of 0 names no process to look for, which gives unknown, whereas the ended process
    // above gives a plain no.
    EXPECT_EQ(focus.inFront({0}), InFront::unknown);
}

// A pane's program descends from the tmux server, not from the terminal showing it, so its
// forebears alone do not lead to the window. The link is the attached client, and the pane must
// also be the one that client displays.
TEST_F(X11FocusTest, InTmuxThePaneCountsWhileItIsActiveInAClientWhoseTerminalIsInFront) {
    startWindowManager();
    FakeTerminal terminal("Agent terminal", env);
    FakeTerminal other("Other window", env);
    ASSERT_TRUE(terminal.shown() && other.shown());
    Tmux tmux(home / "tmux.sock");
    ASSERT_EQ(tmux.run("new-session -d -s agents -x 80 -y 24 'exec sleep 600'"), "")
        << "tmux comes with scripts/deps.sh test";
    // Error text instead of a number turns into 0 in atoi, which the next check catches.
    const int pane = std::atoi(tmux.run("display -p -t agents '#{pane_pid}'").c_str());
    ASSERT_GT(pane, 0);
    ASSERT_TRUE(terminal.run(tmux.attachCommand()));
    // The client attaches in the background; until the server lists it, nothing ties the pane to
    // the terminal.
    ASSERT_TRUE(runQtLoopUntil([&] { return !tmux.run("list-clients").empty(); }, 10s));
    const auto terminalWindow = windowOf("Agent terminal");
    const auto otherWindow = windowOf("Other window");

    LinuxTerminalFocus focus(std::make_unique<X11FrontWindow>(desktop.display()));
    activate(terminalWindow);
    EXPECT_EQ(focus.inFront({pane}), InFront::yes) << "the client's terminal is in front";
    EXPECT_EQ(focus.inFront({4194000, pane}), InFront::yes) << "told through an ended shell";
    activate(otherWindow);
    EXPECT_EQ(focus.inFront({pane}), InFront::no);
    // Another window of the session comes to the front in the client: the pane is hidden.
    ASSERT_EQ(tmux.run("new-window -t agents 'exec sleep 600'"), "");
    // The new window became the session's current one, so although the right terminal is active
    // again, the pane's process is alive but out of sight.
    activate(terminalWindow);
    EXPECT_EQ(focus.inFront({pane}), InFront::no);
    // Windows are numbered from 0 because no configuration changes the base index, so this is the
    // one the session began with.
    ASSERT_EQ(tmux.run("select-window -t agents:0"), "");
    EXPECT_EQ(focus.inFront({pane}), InFront::yes);
}

// No window manager is started, so nothing records an active window on the display. The answer
// must then be unknown, not no, and the same goes for a display that cannot be opened.
TEST_F(X11FocusTest, AWindowManagerThatKeepsNoActiveWindowCannotTell) {
    FakeTerminal terminal("Agent terminal", env);
    ASSERT_TRUE(terminal.shown());
    const auto agent = terminal.run("exec sleep 600");
    ASSERT_TRUE(agent);
    LinuxTerminalFocus focus(std::make_unique<X11FrontWindow>(desktop.display()));
    EXPECT_EQ(focus.inFront({*agent}), InFront::unknown);
    LinuxTerminalFocus gone(std::make_unique<X11FrontWindow>(":4242"));
    EXPECT_EQ(gone.inFront({*agent}), InFront::unknown) << "a display that is not there";
}

TEST(SwayFocusTest, TheAgentIsInFrontWhileSwayFocusesItsTerminal) {
    ensureWidgetApplication();
    SwayDesktop sway;
    ASSERT_EQ(sway.error(), "") << "sway comes with scripts/deps.sh test";
    TempDir home;
    const auto env = sway.environment(home.path());
    FakeTerminal terminal("Agent terminal", env);
    FakeTerminal other("Other window", env);
    ASSERT_TRUE(terminal.shown() && other.shown()) << sway.log();
    const auto agent = terminal.run("exec sleep 600");
    ASSERT_TRUE(agent);
    // The focus commands below pick windows by title, and sway refuses one that matches no window,
    // so both must be managed first.
    ASSERT_TRUE(runQtLoopUntil([&] { return sway.windowTitles().size() >= 2; }, 10s));

    LinuxTerminalFocus focus(std::make_unique<SwayFrontWindow>(sway.ipcSocket()));
    ASSERT_TRUE(sway.run("[title=\"Agent terminal\"] focus"));
    EXPECT_EQ(focus.inFront({*agent}), InFront::yes);
    ASSERT_TRUE(sway.run("[title=\"Other window\"] focus"));
    EXPECT_EQ(focus.inFront({*agent}), InFront::no);
    EXPECT_EQ(focus.inFront({other.pid()}), InFront::yes);
    // Nothing listens at this path, so sway cannot be asked and the answer is unknown.
    LinuxTerminalFocus gone(std::make_unique<SwayFrontWindow>(home / "no-sway.sock"));
    EXPECT_EQ(gone.inFront({*agent}), InFront::unknown);
}

TEST(FrontWindowTest, TheSessionsEnvironmentPicksTheWayToAsk) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        const char* kind;  // "sway", "x11" or "none"
    };
    // The two XWayland-like cases set DISPLAY and still expect "none": an X server inside a
    // Wayland session knows only its X clients, so its active window says nothing certain about
    // the desktop's front window.
    const Case cases[] = {
        {"sway", {{"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}, {"WAYLAND_DISPLAY", "w"}}, "sway"},
        {"X11", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, "x11"},
        {"GNOME on Wayland, with XWayland",
         {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}},
         "none"},
        {"a Wayland session that says so only in its type",
         {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}},
         "none"},
        {"no desktop (a remote shell)", {}, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto front = LinuxTerminalFocus::frontWindowOf(c.environment);
        // Only null and SwayFrontWindow are told apart; whatever else comes back counts as "x11",
        // so a further kind of front window needs its own branch here.
        const char* kind = !front                                        ? "none"
                           : dynamic_cast<SwayFrontWindow*>(front.get()) ? "sway"
                                                                         : "x11";
        EXPECT_STREQ(kind, c.kind);
    }
    // Without a front window to ask, even a live process, this test itself, gives unknown.
    EXPECT_EQ(LinuxTerminalFocus(nullptr).inFront({::getpid()}), InFront::unknown);
}

}  // namespace
}  // namespace bellwick::test

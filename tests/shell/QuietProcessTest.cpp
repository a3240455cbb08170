// The real bellwick going quiet as the desktop asks, heard (or not) at a null sink: the
// desktop's Do Not Disturb from a dbusmock notification service, from GNOME's key through real
// dconf and from Xfce's through the real xfconfd; the timed mute read over dbusmenu; the
// agent's terminal in front on X11 with a real window manager, and where it cannot be known.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <ctime>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "AppSession.h"
#include "FakeTerminal.h"
#include "SwayDesktop.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/ToneFiles.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The input of a notification hook; its type, a permission prompt, is what makes the event a
// "needs you" one.
const std::string kPermission = R"({"notification_type":"permission_prompt","session_id":"s"})";
// Long enough for a sound that was let through to have reached the sink many times over.
constexpr auto kSilence = 1500ms;

// Formats a time the way the menu label shows it, in the local time zone, for example 09:05. Five
// characters and the terminator fit the buffer.
std::string localTime(std::time_t at) {
    std::tm parts{};
    localtime_r(&at, &parts);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &parts);
    return text;
}

// The hook as Claude Code runs it: through a shell, a notification's input on stdin.
std::vector<std::string> hook(bool needsYou) {
    // After `sh -c script`, the next argument becomes $0 and the one after it $1. The tool path
    // and the JSON therefore reach the script as they are, without having to be quoted into its
    // text.
    const std::string tool = BELLWICK_HOOK_PATH;
    if (!needsYou) return {tool, "claude", "done"};
    return {"/bin/sh", "-c", "printf %s \"$1\" | \"$0\" claude notification", tool, kPermission};
}

// Runs the real app in a session of its own, sends its sound to a private null sink and records
// that sink's monitor. A check takes a mark in the recording, fires a hook and looks for sound
// after the mark. launch() may be called again after quit(), and then goes on from the settings
// the app saved.
class QuietProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureWidgetApplication();
        // A plain run without a sound server skips these tests. A run that has
        // BELLWICK_TEST_PULSE_SERVER set is meant to have one, so there a missing PULSE_SERVER
        // fails instead of passing unnoticed.
        if (!std::getenv("PULSE_SERVER")) {
            if (std::getenv("BELLWICK_TEST_PULSE_SERVER")) FAIL() << "PULSE_SERVER is not set";
            GTEST_SKIP() << "needs PULSE_SERVER";
        }
        session = std::make_unique<AppSession>();
        if (auto p = session->problem(); !p.empty()) FAIL() << p;
        ASSERT_TRUE(sink.ok());
        ASSERT_TRUE(recorder.start());
        // Short tones with no pause in them: a sound is over once the sink is quiet again.
        ASSERT_TRUE(makeTone(tones / "done.wav", 600, 0.3) &&
                    makeTone(tones / "needs-you.wav", 900, 0.3))
            << "needs ffmpeg (scripts/deps.sh)";
    }

    // Only Claude Code's two sounds, each at once, with these settings on top; a second launch
    // starts from what the first one saved.
    void launch(const nlohmann::json& settings = {}) {
        // Three layers, the later ones winning: the saved settings (or the agents-only defaults
        // when there are none), the fixed Claude settings below, and the caller's `settings`.
        auto values = session->defaults().value_or(agentsOnlyDefaults());
        values["claudeAgentEnabled"] = true;
        values["claudeDoneSoundMode"] = "single";
        values["claudeDoneSoundPaths"] = {(tones / "done.wav").string()};
        values["claudeNeedsYouSoundMode"] = "single";
        values["claudeNeedsYouSoundPaths"] = {(tones / "needs-you.wav").string()};
        for (const auto& [key, value] : settings.items()) values[key] = value;
        session->writeDefaults(values);
        session->extraEnvironment["PULSE_SERVER"] = std::getenv("PULSE_SERVER");
        // PULSE_SINK makes the PulseAudio client library play to this test's sink rather than the
        // server's default one.
        session->extraEnvironment["PULSE_SINK"] = sink.name();
        session->start();
        // The tray item is the sign that the app is up; hooks, tooltips and menu reads all come
        // after it.
        ASSERT_TRUE(session->waitForTrayItem()) << session->output();
    }
    void quit() { ASSERT_EQ(session->terminate(), 0) << session->output(); }

    // The hook is given the app's home and bus address, so that it deals with this session and not
    // with the one the tests run in.
    std::map<std::string, std::string> hookEnvironment() const {
        return {{"HOME", session->home().string()},
                {"DBUS_SESSION_BUS_ADDRESS", session->desktop.busAddress()},
                {"PATH", "/usr/bin:/bin"}};
    }
    // Returns once the hook has ended; the sound may start later, so callers still have to wait
    // for it.
    void fire(bool needsYou) {
        ChildProcess run(hook(needsYou), hookEnvironment(), session->desktop.dir() / "hook.log");
        ASSERT_EQ(run.waitForExit(10s), 0);
    }
    // The mark is taken before the hook runs, so a sound that starts at once is not missed. It
    // then waits for the tone to end, as its tail would otherwise be counted against a following
    // expectSilent().
    void expectHeard(bool needsYou, const char* why) {
        const auto mark = recorder.mark();
        fire(needsYou);
        EXPECT_TRUE(runQtLoopUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }, 10s))
            << why << "\n"
            << session->output();
        waitForQuiet();
    }
    // Until the sink has been quiet for as long as a tone lasts: the last sound is over.
    void waitForQuiet() {
        // The number of samples in 0.3 s over all channels, the length of one tone. At 48000 Hz
        // and two channels that would be 48000 * 2 * 3 / 10 = 28800.
        const std::size_t window = MonitorRecorder::rate * MonitorRecorder::channels * 3 / 10;
        runQtLoopUntil(
            [&] {
                const auto end = recorder.mark();
                // Too little has been recorded to judge yet. The check also keeps the unsigned
                // subtraction below from wrapping around.
                if (end < window) return false;
                // Samples of up to 200 either way count as quiet; one louder sample sends the loop
                // back to wait.
                for (auto sample : recorder.since(end - window))
                    if (std::abs(sample) > 200) return false;
                return true;
            },
            10s);
    }
    // The absence of a sound cannot be waited for, so the whole kSilence period is spent each
    // time. The sink must be quiet when this is called.
    void expectSilent(bool needsYou, const char* why) {
        const auto mark = recorder.mark();
        fire(needsYou);
        runQtLoopFor(kSilence);
        EXPECT_FALSE(recorder.firstSoundAfter(mark).has_value()) << why;
    }
    // The tooltip shows the app's own view of its quiet state, so waiting for it makes sure the
    // app has taken in a change before a sound is tried.
    bool waitForToolTip(const QString& text) {
        return runQtLoopUntil([&] { return session->tray().toolTip() == text; }, 10s);
    }

    // The order of these members matters: `tones` is initialised from tonesDir and the recorder
    // from the sink's monitor, and destruction runs the other way, stopping the recorder before
    // its sink goes.
    std::unique_ptr<AppSession> session;
    TempDir tonesDir;
    const fs::path tones = tonesDir.path();
    PrivateSink sink;
    MonitorRecorder recorder{sink.monitor()};
};

// The hook as a terminal's shell runs it, with the variables it needs.
std::string hookLine(bool needsYou, const std::map<std::string, std::string>& environment) {
    // Builds one line of the form env KEY='value' 'program' 'argument'. The single quotes keep the
    // terminal's shell from touching the JSON's double quotes and the script's $0 and $1, so no
    // value or argument may itself contain a single quote.
    std::string line = "env ";
    for (const auto& [key, value] : environment)
        line.append(key).append("='").append(value) += "' ";
    for (const auto& arg : hook(needsYou)) line.append("'").append(arg) += "' ";
    return line;
}

// One desktop's Do Not Disturb: what serves it, how it is switched, what the app is told of
// the desktop.
struct DoNotDisturbDesktop {
    // Becomes part of the test's name, where only letters, digits and underscores are allowed, and
    // of the screenshot's name.
    const char* name;
    const char* busName;  // the service's, once it is up
    // Added to the app's environment only; the service and the tools get serviceEnvironment().
    std::map<std::string, std::string> environment;
    // A function rather than a list, so that the search for the program happens when the test runs
    // and not while the table is being set up.
    std::function<std::vector<std::string>()> service;  // started before the app
    // Switches the setting from outside, as the desktop would; the app has to notice by itself.
    std::function<void(AppSession&, bool on)> set;
};

// Gives the first path that exists, or an empty string when none does; the test checks for that
// before starting anything.
std::string programIn(const std::vector<fs::path>& candidates) {
    for (const auto& path : candidates)
        if (fs::exists(path)) return path.string();
    return {};
}

// Services and command-line tools share the app's home, configuration directory and bus, so what a
// tool writes is what the app reads. The dconf backend is named explicitly so that gsettings
// writes to dconf.
std::map<std::string, std::string> serviceEnvironment(AppSession& s) {
    return {{"DBUS_SESSION_BUS_ADDRESS", s.desktop.busAddress()},
            {"HOME", s.home().string()},
            {"XDG_CONFIG_HOME", (s.home() / ".config").string()},
            {"XDG_RUNTIME_DIR", (s.home() / ".run").string()},
            {"GSETTINGS_BACKEND", "dconf"},
            {"PATH", "/usr/bin:/bin"}};
}

// Waits for the tool to end, so the setting has been handed over by the time the caller goes on. A
// failed ASSERT leaves only this function, not the calling test.
void runTool(AppSession& s, const std::vector<std::string>& argv) {
    ChildProcess tool(argv, serviceEnvironment(s), s.desktop.dir() / "tool.log");
    ASSERT_EQ(tool.waitForExit(10s), 0) << argv.front();
}

// Blocks for up to 5 seconds. A failure comes back as an error message and is not reported here,
// because a caller may have a second way to try.
QDBusMessage callMock(AppSession& s, const QString& interface, const QString& method,
                      const QVariantList& args) {
    auto call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                               "/org/freedesktop/Notifications", interface, method);
    call.setArguments(args);
    return s.desktop.bus().call(call, QDBus::Block, 5000);
}

const DoNotDisturbDesktop doNotDisturbDesktops[] = {
    {"NotificationService",
     "org.freedesktop.Notifications",
     {},
     [] {
         return std::vector<std::string>{"/usr/bin/python3",
                                         "-m",
                                         "dbusmock",
                                         "--session",
                                         "org.freedesktop.Notifications",
                                         "/org/freedesktop/Notifications",
                                         "org.freedesktop.Notifications"};
     },
     [](AppSession& s, bool on) {
         // Both methods take a D-Bus variant; without the QDBusVariant wrapper the value would be
         // sent as a plain boolean and not match their signature.
         const QVariant value = QVariant::fromValue(QDBusVariant(on));
         // Set fails as long as the mock has no Inhibited property. AddProperty then creates it
         // with the wanted value, and later calls get through with Set.
         auto reply = callMock(s, "org.freedesktop.DBus.Properties", "Set",
                               {"org.freedesktop.Notifications", "Inhibited", value});
         if (reply.type() == QDBusMessage::ErrorMessage)
             reply = callMock(s, "org.freedesktop.DBus.Mock", "AddProperty",
                              {"org.freedesktop.Notifications", "Inhibited", value});
         ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
     }},
    {"GnomeThroughDconf",
     "ca.desrt.dconf",
     {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"GSETTINGS_BACKEND", "dconf"}},
     [] { return std::vector<std::string>{"/usr/libexec/dconf-service"}; },
     [](AppSession& s, bool on) {
         // The key has the opposite sense: Do Not Disturb on means that banners are not shown.
         runTool(s, {"/usr/bin/gsettings", "set", "org.gnome.desktop.notifications", "show-banners",
                     on ? "false" : "true"});
     }},
    {"XfceThroughXfconfd",
     "org.xfce.Xfconf",
     {{"XDG_CURRENT_DESKTOP", "XFCE"}},
     [] {
         // The directory depends on the distribution and the processor: the two multiarch paths
         // come first, then the plain one.
         return std::vector<std::string>{programIn(
             {"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd",
              "/usr/lib/aarch64-linux-gnu/xfce4/xfconf/xfconfd", "/usr/lib/xfce4/xfconf/xfconfd"})};
     },
     [](AppSession& s, bool on) {
         // -n with a type creates the property when the fresh configuration does not have it yet.
         runTool(s, {"/usr/bin/xfconf-query", "-c", "xfce4-notifyd", "-p", "/do-not-disturb", "-n",
                     "-t", "bool", "-s", on ? "true" : "false"});
     }},
};

class DoNotDisturbProcessTest : public QuietProcessTest,
                                public ::testing::WithParamInterface<DoNotDisturbDesktop> {};

// Goes through one desktop in two launches: off, then on without the exception, then a start while
// it is already on with the exception, and off again. The first sound also proves that hook, app
// and sink work, without which the later silences would mean nothing.
TEST_P(DoNotDisturbProcessTest, HeldWhileOnWithTheExceptionBothWaysAndHeardOnceOff) {
    const auto& desktop = GetParam();
    const auto service = desktop.service();
    // An empty program name means that programIn() found none of its candidates.
    ASSERT_FALSE(service.front().empty()) << "comes with scripts/deps.sh test";
    ChildProcess daemon(service, serviceEnvironment(*session), session->desktop.dir() / "dnd.log");
    // The private bus starts no services by itself, so the daemon was started by hand, and the
    // switch can be used only once its name is on the bus.
    ASSERT_TRUE(runQtLoopUntil([&] {
        return session->desktop.bus().interface()->isServiceRegistered(desktop.busName).value();
    })) << desktop.busName
        << " did not come up";
    // Gives the setting a definite value before the app first reads it; on the mock service this
    // is also what creates the property.
    desktop.set(*session, false);
    for (const auto& [key, value] : desktop.environment) session->extraEnvironment[key] = value;

    launch({{"doNotDisturbExceptNeedsYou", false}});
    expectHeard(false, "Do Not Disturb off: heard");
    desktop.set(*session, true);
    // Only when the tooltip has changed is the app known to have seen the switch; a hook fired
    // earlier could still be heard.
    ASSERT_TRUE(waitForToolTip("Quiet: Do Not Disturb")) << session->output();
    expectSilent(false, "held while Do Not Disturb is on");
    expectSilent(true, "needs-you held too without the exception");

    // With the exception, from a start while Do Not Disturb is already on.
    quit();
    // Everything else comes from the settings saved by the first launch; only the exception
    // changes.
    launch({{"doNotDisturbExceptNeedsYou", true}});
    ASSERT_TRUE(waitForToolTip("Quiet: Do Not Disturb")) << "read at start\n" << session->output();
    expectHeard(true, "needs-you let through by the exception");
    // expectHeard() has waited for its tone to end, so the needs-you sound cannot be mistaken for
    // this one.
    expectSilent(false, "done still held");

    desktop.set(*session, false);
    ASSERT_TRUE(waitForToolTip("Bellwick")) << session->output();
    expectHeard(false, "heard once Do Not Disturb is off");
    session->screenshot(std::string("quiet-dnd-") + desktop.name);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DoNotDisturbProcessTest,
                         ::testing::ValuesIn(doNotDisturbDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuietProcessTest, MuteForAnHourShowsItsEndInTheMenuAndOutlastsARestart) {
    const std::time_t now = std::time(nullptr);
    // Half an hour ahead, so the mute cannot run out during the test. The setting holds the end as
    // seconds since the epoch, not a duration.
    const std::time_t end = now + std::time_t{30} * 60;
    launch({{"mutedUntil", double(end)}});
    const QString until = QString::fromStdString("Muted until " + localTime(end));
    ASSERT_TRUE(session->waitForEntry(until, [](auto& e) { return e.toggleState == 1; }))
        << "the stored end, read over dbusmenu\n"
        << session->output();
    // The tooltip has the menu's text with a small first letter: "Muted until 14:30" becomes
    // "Quiet: muted until 14:30".
    EXPECT_EQ(session->tray().toolTip(), "Quiet: m" + until.mid(1));
    auto entries = session->tray().entries();
    // Entries 1 and 2 are read below, so at least three must be there.
    ASSERT_TRUE(entries && entries->size() > 2);
    EXPECT_EQ((*entries)[1].label, "Mute All Sounds");
    EXPECT_EQ((*entries)[2].label, until) << "just below Mute All Sounds";
    EXPECT_EQ((*entries)[1].toggleState, 0) << "Mute All Sounds stays off";
    expectSilent(true, "held while the timed mute runs");

    session->tray().click((*entries)[2].id);  // ends it
    ASSERT_TRUE(
        session->waitForEntry("Mute for 1 Hour", [](auto& e) { return e.toggleState == 0; }));
    expectHeard(false, "heard once it ended");
    // The label shows only minutes, and the click may fall on either side of a full one. With
    // 12:59:59 before and 13:00:00 after, both 13:59 and 14:00 are right, so both are looked for.
    const std::time_t before = std::time(nullptr);
    auto item = session->tray().entry("Mute for 1 Hour");
    ASSERT_TRUE(item);
    session->tray().click(item->id);
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(runQtLoopUntil([&] {
        for (auto at : {before, after}) {
            const QString text = QString::fromStdString("Muted until " + localTime(at + 3600));
            if (session->tray().entry(text)) return true;
        }
        return false;
    }));
    // The stored end must lie an hour after some moment between the two readings. std::time drops
    // the fraction of a second, hence the extra second at the upper end. While there is no saved
    // value it counts as 0, which fails the range and leads to another try.
    EXPECT_TRUE(runQtLoopUntil([&] {
        auto d = session->defaults();
        double end = d ? d->value("mutedUntil", 0.0) : 0.0;
        return end >= double(before + 3600) && end <= double(after + 3600 + 1);
    })) << "stored as its end";

    quit();
    // Launched without settings of its own, so that the saved mutedUntil is not overwritten.
    launch();
    // While the mute runs its entry carries the "Muted until" label, so "Mute for 1 Hour" must not
    // be found. An entry could also be missing because the menu was not read, so the tooltip has
    // to confirm it.
    EXPECT_TRUE(runQtLoopUntil([&] {
        auto e = session->tray().entry("Mute for 1 Hour");
        return !e && session->tray().toolTip().startsWith("Quiet: muted until ");
    })) << "still running after the restart";
}

// The agent's terminal on X11 under openbox: the hook's sound is held while that window is
// active and heard while another one is. Without a window manager that keeps an active window,
// focus cannot be known, and the sound plays.
TEST_F(QuietProcessTest, QuietWhileTheAgentsTerminalIsInFrontOnX11) {
    // Shared by the two windows and the window manager: they need the display but no sound server.
    std::map<std::string, std::string> env{{"DISPLAY", session->desktop.display()},
                                           {"HOME", session->home().string()},
                                           {"XDG_RUNTIME_DIR", (session->home() / ".run").string()},
                                           {"PATH", "/usr/bin:/bin"},
                                           {"QT_QPA_PLATFORM", "xcb"}};
    // Both windows exist before any window manager runs, so the first check below sees real
    // windows with nobody keeping track of the active one.
    FakeTerminal terminal("Agent terminal", env);
    FakeTerminal other("Other window", env);
    ASSERT_TRUE(terminal.shown() && other.shown());
    launch({{"quietWhileAgentInFront", true}});
    // The agent runs its hook from the terminal's shell.
    auto fromTerminal = [&](bool needsYou) {
        // Marked before the line is typed in, as the sound may come before run() returns.
        const auto mark = recorder.mark();
        EXPECT_TRUE(terminal.run(hookLine(needsYou, hookEnvironment())));
        return mark;
    };
    // This first sound also shows that a hook run from the terminal reaches the app, so that the
    // silence later on comes from the focus.
    auto mark = fromTerminal(false);
    EXPECT_TRUE(runQtLoopUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }, 10s))
        << "no window manager: focus cannot be known, so it plays\n"
        << session->output();
    waitForQuiet();

    // Neither new windows nor the pointer may move the focus, so it changes only when the test
    // activates a window.
    const auto config = session->desktop.dir().write(
        "rc.xml",
        "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><focus><focusNew>no</focusNew>"
        "<followMouse>no</followMouse></focus></openbox_config>\n");
    // Started only now, after the check without a window manager; the app is already running and
    // has to cope with one that comes later.
    ChildProcess wm({"/usr/bin/openbox", "--sm-disable", "--config-file", config.string()}, env,
                    session->desktop.dir() / "openbox.log");
    auto& x11 = session->x11();
    ASSERT_TRUE(runQtLoopUntil([&] { return x11.hasWindowManager(); }, 10s));
    // Looks a window up by title among those the window manager lists. They appear there some time
    // after it starts, so this polls, and gives 0 if the title never turns up.
    auto windowOf = [&](const char* title) {
        std::uint32_t id = 0;
        runQtLoopUntil([&] {
            auto found = x11.clients(title);
            if (!found.empty()) id = found.front().id;
            return id != 0;
        });
        return id;
    };
    const auto terminalWindow = windowOf("Agent terminal");
    const auto otherWindow = windowOf("Other window");
    ASSERT_TRUE(terminalWindow && otherWindow);

    // Activation is a request the window manager carries out in its own time, so the hook has to
    // wait until the window really is the active one.
    x11.activate(terminalWindow);
    ASSERT_TRUE(runQtLoopUntil([&] { return x11.activeWindow() == terminalWindow; }));
    mark = fromTerminal(false);
    runQtLoopFor(kSilence);
    EXPECT_FALSE(recorder.firstSoundAfter(mark).has_value()) << "held: its terminal is in front\n"
                                                             << session->output();
    // The terminal is still in front here. What differs is where the hook comes from: this one is
    // no child of that terminal, so its sound must not be held.
    expectHeard(false, "an agent whose terminal is behind plays");  // run by the test itself

    // The counterpart to the held case: the hook comes from the same terminal, and only the focus
    // has moved.
    x11.activate(otherWindow);
    ASSERT_TRUE(runQtLoopUntil([&] { return x11.activeWindow() == otherWindow; }));
    mark = fromTerminal(true);
    EXPECT_TRUE(runQtLoopUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }, 10s))
        << "heard: another window is in front\n"
        << session->output();
}

// The same on sway, through its IPC: held while sway focuses the agent's terminal.
TEST(QuietOnSwayTest, QuietWhileSwayFocusesTheAgentsTerminal) {
    ensureWidgetApplication();
    // This test does not use the fixture, so it repeats the sound server check and builds its
    // sink, recorder and settings itself.
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs PULSE_SERVER (scripts/test.sh)";
    SwayDesktop desktop;
    ASSERT_EQ(desktop.error(), "") << "sway comes with scripts/deps.sh test";
    TempDir home;
    const auto tone = home / "tones/done.wav";
    ASSERT_TRUE(makeTone(tone, 600, 0.3));
    PrivateSink sink;
    ASSERT_TRUE(sink.ok());
    MonitorRecorder recorder{sink.monitor()};
    ASSERT_TRUE(recorder.start());
    auto defaults = agentsOnlyDefaults();
    defaults.update({{"claudeAgentEnabled", true},
                     {"quietWhileAgentInFront", true},
                     {"claudeDoneSoundMode", "single"},
                     {"claudeDoneSoundPaths", {tone.string()}}});
    // Written before the app starts, which reads its settings from this home directory.
    home.write(".config/bellwick/defaults.json", defaults.dump());
    auto env = desktop.environment(home.path());
    // Both windows take the environment before the sound variables are added; only the app is
    // given the sound server and the sink.
    FakeTerminal terminal("Agent terminal", env);
    FakeTerminal other("Other window", env);
    env["PULSE_SERVER"] = std::getenv("PULSE_SERVER");
    env["PULSE_SINK"] = sink.name();
    ChildProcess app(desktop.command(BELLWICK_APP_PATH), env, home / "app.log");
    ASSERT_TRUE(terminal.shown() && other.shown()) << desktop.log();
    // A registered tray item shows that the app is up and can receive hooks.
    ASSERT_TRUE(runQtLoopUntil([&] { return !desktop.registeredItems().isEmpty(); }, 20s));
    // Sway must have mapped both windows, or the focus commands below would match nothing.
    ASSERT_TRUE(runQtLoopUntil([&] { return desktop.windowTitles().size() >= 2; }, 10s));
    const std::map<std::string, std::string> hookEnv{
        {"HOME", home.path().string()},
        {"DBUS_SESSION_BUS_ADDRESS", desktop.busAddress()},
        {"PATH", "/usr/bin:/bin"}};

    // The bracketed criteria pick the window by its title, so the focus does not depend on which
    // window opened last.
    ASSERT_TRUE(desktop.run("[title=\"Agent terminal\"] focus"));
    auto mark = recorder.mark();
    ASSERT_TRUE(terminal.run(hookLine(false, hookEnv)));
    // Waits out the full silence period, as nothing would announce that a sound was held back.
    runQtLoopFor(kSilence);
    EXPECT_FALSE(recorder.firstSoundAfter(mark).has_value()) << "held: sway focuses its terminal";

    ASSERT_TRUE(desktop.run("[title=\"Other window\"] focus"));
    // A new mark, so that only what follows the change of focus is counted.
    mark = recorder.mark();
    ASSERT_TRUE(terminal.run(hookLine(false, hookEnv)));
    EXPECT_TRUE(runQtLoopUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }, 10s))
        << "heard: another window has the focus";
    // Asks the app to quit while sway and the sink are still there; exit status 0 means that it
    // ended by itself and was not killed by the signal.
    app.signal(SIGTERM);
    EXPECT_EQ(app.waitForExit(15s), 0);
}

}  // namespace
}  // namespace bellwick::test

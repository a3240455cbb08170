// The real bellwick's commands, as a user types them: against a running app on a private bus
// (heard at a null sink, seen in its tray menu and its saved settings) and with none running.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppSession.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The status is empty when the command was still running at the limit in type(), so comparing it
// with 0 or 1 also catches a hang.
struct Typed {
    std::optional<int> status;
    std::string out;
};

// Types commands at the real executable and checks their status and text, then the effects: sound
// at the sink, tray entries, agent files and saved defaults. The sink and recorder stay empty
// until startApp(), so a test that plays nothing needs no sound server. Members are destroyed in
// reverse order, so the recorder goes before the sink it listens to.
class CommandLineProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureWidgetApplication();
        const bool required = std::getenv("BELLWICK_TEST_SESSION_BUS") != nullptr;
        if (auto p = session.problem(); !p.empty()) {
            if (required) FAIL() << p;
            GTEST_SKIP() << p;
        }
    }

    // `bellwick ARGUMENTS` in the session, without a display; stdout and stderr together.
    Typed type(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{BELLWICK_APP_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto env = session.desktop.environment(session.home());
        env.erase("DISPLAY");
        // Qt takes its choice of platform plugin from this variable, so the command inherits
        // neither that nor the X display from the session.
        env.erase("QT_QPA_PLATFORM");
        // The counter gives each command its own file (command-1, command-2), so the text read
        // back belongs to this command alone.
        const fs::path log = session.desktop.dir() / ("command-" + std::to_string(++typed_));
        ChildProcess command(argv, env, log);
        // A braced list is evaluated from left to right, so the log is read after the wait for the
        // exit. Swapping the members of Typed would read it too early.
        return {command.waitForExit(20s), readFile(log)};
    }

    // The app, with Claude Code on and every sound a short tone at a sink of this test's.
    void startApp(const nlohmann::json& extra = nlohmann::json::object()) {
        if (!std::getenv("PULSE_SERVER") || !haveFfmpeg()) {
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << "needs PULSE_SERVER, ffmpeg";
            GTEST_SKIP() << "needs PULSE_SERVER and ffmpeg";
        }
        // The order matters: the recorder needs the sink's monitor, and the sink's name and the
        // defaults file have to be in place before start(), since the app receives its environment
        // when it is launched.
        sink.emplace();
        ASSERT_TRUE(sink->ok());
        recorder.emplace(sink->monitor());
        ASSERT_TRUE(recorder->start());
        const fs::path tone = session.home() / "tones/tone.wav";
        ASSERT_TRUE(makeTone(tone, 660, 0.3));
        auto defaults = agentsOnlyDefaults();
        defaults.update({{"claudeDoneSoundMode", "single"},
                         {"claudeDoneSoundPaths", {tone.string()}},
                         {"usbPlugSoundMode", "single"},
                         {"usbPlugSoundPaths", {tone.string()}}});
        // Keys in extra replace those set above, because update() overwrites what is already
        // there.
        defaults.update(extra);
        session.writeDefaults(defaults);
        session.extraEnvironment = {{"PULSE_SERVER", std::getenv("PULSE_SERVER")},
                                    {"PULSE_SINK", sink->name()}};
        session.start();
        ASSERT_TRUE(session.waitForTrayItem()) << session.output();
    }
    bool heard(const Typed& typed) {
        const auto mark = recorder->mark();
        (void)typed;
        return runQtLoopUntil([&] { return recorder->firstSoundAfter(mark).has_value(); }, 10s);
    }
    // The mark has to be taken before the command is typed: the sound may begin before the command
    // has exited, and a later mark would miss it.
    bool heardAfter(std::size_t mark) {
        return runQtLoopUntil([&] { return recorder->firstSoundAfter(mark).has_value(); }, 10s);
    }
    bool savedAs(const char* key, bool value) {
        // The running app writes the file in its own time, so this polls. A missing file,
        // unreadable JSON or an absent key counts as not saved yet.
        return runQtLoopUntil([&] {
            auto d = session.defaults();
            return d && d->contains(key) && (*d)[key] == value;
        });
    }

    AppSession session;
    std::optional<PrivateSink> sink;
    std::optional<MonitorRecorder> recorder;
    int typed_ = 0;
};

TEST_F(CommandLineProcessTest, EachCommandGoesThroughTheRunningApp) {
    startApp();
    // Claude Code on: its hooks are written by the app and its switch is saved at once.
    Typed typed = type({"agents", "on", "claude"});
    EXPECT_EQ(typed.status, 0) << typed.out;
    // The log holds both output streams, so an exact match also fails on a stray warning.
    EXPECT_EQ(typed.out, "Claude Code: on\n");
    EXPECT_NE(readFile(session.home() / ".claude/settings.json").find("bellwick-hook"),
              std::string::npos);
    EXPECT_TRUE(savedAs("claudeAgentEnabled", true));
    typed = type({"agents"});
    EXPECT_EQ(typed.status, 0);
    EXPECT_NE(typed.out.find("claude    Claude Code         on      in place  "
                             "~/.claude/settings.json"),
              std::string::npos)
        << typed.out;

    auto mark = recorder->mark();
    typed = type({"play", "claude", "done"});
    EXPECT_EQ(typed.status, 0) << typed.out;
    EXPECT_TRUE(heardAfter(mark)) << session.output();
    // The tone lasts 0.3 s. Half a second lets it end before the next mark, so its tail is not
    // taken for the sound of the next command.
    runQtLoopFor(500ms);
    mark = recorder->mark();
    typed = type({"play", "usb_plug"});
    EXPECT_EQ(typed.status, 0) << typed.out;
    EXPECT_TRUE(heardAfter(mark)) << "though USB sounds are off" << session.output();
    runQtLoopFor(500ms);

    typed = type({"mute"});
    EXPECT_EQ(typed.status, 0) << typed.out;
    // Mute is checked twice: the tray shows the state inside the running app, and the defaults
    // file shows that it was stored.
    EXPECT_TRUE(session.waitForEntry("Mute All Sounds", [](auto& e) { return e.toggleState == 1; }))
        << "the tray shows it";
    EXPECT_TRUE(savedAs("globalMute", true));
    mark = recorder->mark();
    typed = type({"play", "claude", "done"});
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.out, "bellwick: all sounds are muted (bellwick unmute lets them play)\n");
    typed = type({"unmute"});
    EXPECT_EQ(typed.status, 0);
    EXPECT_TRUE(
        session.waitForEntry("Mute All Sounds", [](auto& e) { return e.toggleState == 0; }));

    typed = type({"agents", "off", "claude"});
    EXPECT_EQ(typed.status, 0) << typed.out;
    // Turning the agent off has to take the hook out of Claude's settings as well as clear the
    // switch in the defaults.
    EXPECT_EQ(readFile(session.home() / ".claude/settings.json").find("bellwick-hook"),
              std::string::npos);
    EXPECT_TRUE(savedAs("claudeAgentEnabled", false));
    EXPECT_EQ(session.terminate(), 0);
}

TEST_F(CommandLineProcessTest, AnUnreadableAgentFileFailsWithItsReasonAndIsLeftAsItWas) {
    const fs::path file = session.home() / ".codex/hooks.json";
    fs::create_directories(file.parent_path());
    // The string breaks off inside an open array, so no JSON parser can accept it.
    const std::string broken = "{\"hooks\": {\"Stop\": [oops";
    std::ofstream(file) << broken;
    // With the app running and without it, the same answer.
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "not running");
        if (running) startApp();
        // A failed assertion in startApp() returns from that helper alone, so the test has to stop
        // itself here.
        if (running && HasFatalFailure()) return;
        if (!running) {
            // The app started in the first pass is stopped here, so the second pass types the same
            // command with none running. The order of the two passes therefore matters.
            EXPECT_EQ(session.terminate(), 0);
        }
        const Typed typed = type({"agents", "on", "codex"});
        EXPECT_EQ(typed.status, 1);
        EXPECT_EQ(typed.out,
                  "bellwick: Couldn't update agent settings: Your ~/.codex/hooks.json isn't valid "
                  "JSON. Open it, fix the syntax error, then try again.\n");
        // A refused command leaves no trace: the file keeps its bytes, no backup appears beside
        // it, and the agent's switch does not turn on in the defaults.
        EXPECT_EQ(readFile(file), broken);
        EXPECT_FALSE(fs::exists(file.string() + ".bellwick.bak"));
        auto d = session.defaults();
        // Missing defaults or a missing key counts as off.
        EXPECT_FALSE(d && d->value("codexAgentEnabled", false));
    }
}

TEST_F(CommandLineProcessTest, WithoutTheAppTheSettingsAreWrittenForItsNextStart) {
    // These values are there to be kept: each command has to change its own key in the existing
    // file, not write a new one. The cooldown is checked again after both commands.
    session.writeDefaults({{"agentAnnouncementShown", true}, {"cooldownSeconds", 0.5}});
    Typed typed = type({"agents", "on", "gemini"});
    EXPECT_EQ(typed.status, 0) << typed.out;
    EXPECT_NE(readFile(session.home() / ".gemini/settings.json").find("bellwick-hook"),
              std::string::npos);
    typed = type({"mute"});
    EXPECT_EQ(typed.status, 0) << typed.out;
    // Playing is the command here that needs the running app, so it is refused with status 1,
    // while the agent and mute commands succeed by writing files.
    typed = type({"play", "gemini", "done"});
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.out, "bellwick: Bellwick is not running; start it to play sounds\n");
    auto d = session.defaults();
    // The checks below dereference d, so a missing or unreadable file has to end the test here.
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)["geminiAgentEnabled"], true);
    EXPECT_EQ((*d)["globalMute"], true);
    EXPECT_EQ((*d)["cooldownSeconds"], 0.5) << "the rest kept";
    EXPECT_FALSE(d->contains("launchAtLoginConfigured")) << "nothing else of the app ran";
    EXPECT_FALSE(fs::exists(session.home() / ".config/autostart/bellwick.desktop"));
    typed = type({"agents"});
    EXPECT_NE(typed.out.find("gemini    Gemini CLI          on      in place"), std::string::npos)
        << typed.out;

    // The app starts with them.
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();
    EXPECT_TRUE(
        session.waitForEntry("Mute All Sounds", [](auto& e) { return e.toggleState == 1; }));
    EXPECT_EQ(session.terminate(), 0);
}

}  // namespace
}  // namespace bellwick::test

// The real bellwick with the real hook tool fed Claude Code's own hook input: the minute
// reminder switched off plays nothing, and each session's events reach a notification daemon
// (python-dbusmock's) on the desktop's session bus as one notice, replaced.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppSession.h"
#include "SocketHookSession.h"
#include "support/MonitorRecorder.h"
#include "support/NotifyCalls.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/ToneFiles.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Far enough apart in pitch for tonesHeard to tell from the recording which clip was played.
constexpr double kNeedsYouHz = 500;
constexpr double kDoneHz = 1200;
const QString notifications = "org.freedesktop.Notifications";

// What Claude Code writes on a hook's standard input.
std::string stopInput(const std::string& session, const std::string& folder) {
    return R"({"session_id":")" + session + R"(","transcript_path":"/tmp/t.jsonl","cwd":")" +
           folder + R"(","hook_event_name":"Stop","stop_hook_active":false})";
}
std::string notificationInput(const std::string& session, const std::string& folder,
                              const std::string& message, const std::string& type) {
    return R"({"session_id":")" + session + R"(","transcript_path":"/tmp/t.jsonl","cwd":")" +
           folder + R"(","hook_event_name":"Notification","message":")" + message +
           R"(","notification_type":")" + type + R"("})";
}

class AgentNoticeProcessTest : public ::testing::Test {
  protected:
    // What a machine may simply lack is checked first and goes through cannot(), which skips or
    // fails. From the wait for the daemon onwards the steps are assertions, because a failure
    // there is a real one.
    void SetUp() override {
        ensureWidgetApplication();
        const bool required = std::getenv("BELLWICK_TEST_SESSION_BUS") != nullptr;
        // FAIL and GTEST_SKIP return from the lambda alone, so callers write `return cannot(...)`
        // to leave SetUp as well.
        auto cannot = [&](const std::string& why) {
            if (required) FAIL() << why;
            GTEST_SKIP() << why;
        };
        if (!std::getenv("PULSE_SERVER") || !haveFfmpeg())
            return cannot("needs PULSE_SERVER and ffmpeg");
        if (auto p = session.problem(); !p.empty()) return cannot(p);
        // The system's python, which has the test modules.
        const std::map<std::string, std::string> env{
            {"DBUS_SESSION_BUS_ADDRESS", session.desktop.busAddress()}, {"PATH", "/usr/bin:/bin"}};
        const fs::path log = session.desktop.dir() / "notification-daemon.log";
        // Importing the module in a process of its own separates a missing package, which may skip
        // the test, from a daemon that does not come up, which fails it.
        ChildProcess check({"/usr/bin/python3", "-c", "import dbusmock"}, env, log);
        if (check.waitForExit(30s) != 0) return cannot("needs python3-dbusmock");
        daemon = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--template",
                                     "notification_daemon"},
            env, log);
        // A started process has not necessarily claimed its bus name yet. The app is started after
        // the name is there, so that its first notice finds a daemon to take it.
        ASSERT_TRUE(runQtLoopUntil(
            [&] { return session.desktop.bus().interface()->isServiceRegistered(notifications); },
            10s));
        ASSERT_TRUE(sink.ok());
        ASSERT_TRUE(recorder.start());
        const fs::path needsYou = session.home() / "tones/needs-you.wav";
        const fs::path done = session.home() / "tones/done.wav";
        ASSERT_TRUE(makeTone(needsYou, kNeedsYouHz, 0.4) && makeTone(done, kDoneHz, 0.4));
        auto defaults = agentsOnlyDefaults();
        // Both events play one fixed clip, which makes the expected tone certain. The reminder
        // setting is the one under test, and the cooldown is kept short because heardAfter has to
        // wait it out.
        defaults.update({{"claudeAgentEnabled", true},
                         {"claudeDoneSoundMode", "single"},
                         {"claudeDoneSoundPaths", {done.string()}},
                         {"claudeNeedsYouSoundMode", "single"},
                         {"claudeNeedsYouSoundPaths", {needsYou.string()}},
                         {"cooldownSeconds", 1.0},
                         {"remindWhenAgentWaits", false},
                         {"showAgentNotifications", true}});
        ASSERT_TRUE(startAtSink(session, sink, defaults)) << session.output();
    }

    // The tool as Claude Code runs it, its input on standard input.
    void runHook(const std::string& event, const std::string& input) {
        const fs::path file = session.desktop.dir() / "hook-input.json";
        std::ofstream(file) << input;
        // The shell receives the words after the script as $0, $1 and $2, so the paths need no
        // quoting inside it. Through exec the tool takes the shell's place, and the status
        // compared with 0 is the tool's own.
        EXPECT_EQ(runHookOverSocket(session, {"/bin/sh", "-c", "exec \"$0\" claude \"$1\" < \"$2\"",
                                              BELLWICK_HOOK_PATH, event, file.string()}),
                  0);
    }

    // Past the clip and the cooldown: what the event played, if anything.
    std::vector<std::string> heardAfter(std::size_t mark) {
        // Counted on the recorder's clock, with 5 s as the limit. A clip of 0.4 s and a cooldown
        // of 1.0 s make 1.4 s even end to end, so 1.6 s covers both and the next event is not held
        // back by this one.
        recorder.waitForSeconds(recorder.seconds() + 1.6, 5s);
        return tonesHeard(recorder.since(mark), kNeedsYouHz, "needs you", kDoneHz, "done");
    }

    std::vector<NotifyCall> notices() { return notifyCalls(session.desktop.bus()); }

    // The order of these members matters, as they are destroyed in reverse: the daemon goes before
    // the session whose bus it is on, and the recorder, whose initializer reads sink.monitor(), is
    // built after the sink and goes before it.
    AppSession session;
    std::unique_ptr<ChildProcess> daemon;
    PrivateSink sink;
    MonitorRecorder recorder{sink.monitor()};
};

TEST_F(AgentNoticeProcessTest, TheReminderOffPlaysNothingAndEachSessionHasOneNotice) {
    // Marks are taken before the hook runs, so that a sound starting while the tool is still
    // finishing is counted.
    auto mark = recorder.mark();
    runHook("done", stopInput("sess-a", "/home/u/src/web"));
    EXPECT_EQ(heardAfter(mark), std::vector<std::string>{"done"}) << session.output();

    // A minute later Claude Code reminds; switched off, it plays and shows nothing.
    mark = recorder.mark();
    // The same session and folder as before, now with the idle_prompt type. It must add neither a
    // tone here nor a call to the list read at the end.
    runHook("notification", notificationInput("sess-a", "/home/u/src/web",
                                              "Claude is waiting for your input", "idle_prompt"));
    EXPECT_EQ(heardAfter(mark), std::vector<std::string>{}) << session.output();

    mark = recorder.mark();
    runHook("notification",
            notificationInput("sess-b", "/home/u/src/api",
                              "Claude needs your permission to use Bash", "permission_prompt"));
    EXPECT_EQ(heardAfter(mark), std::vector<std::string>{"needs you"}) << session.output();
    // This event is checked by its notice and not by its tone, so no mark is taken for it.
    runHook("done", stopInput("sess-b", "/home/u/src/api"));
    ASSERT_TRUE(runQtLoopUntil([&] { return notices().size() >= 3; }, 10s)) << session.output();
    // The wait above ends at the third call. Running on a little lets an unwanted fourth arrive,
    // which the exact size check below would then catch.
    runQtLoopFor(300ms);

    const auto got = notices();
    // Four hooks ran, but the reminder adds no call: one for sess-a and two for sess-b are left.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].summary, "Claude Code is done");
    // The last part of the folder /home/u/src/web stands for the project.
    EXPECT_EQ(got[0].body.toStdString(), "web") << "this machine is not named";
    EXPECT_EQ(got[0].replacesId, 0u);
    EXPECT_EQ(got[1].summary, "Claude Code needs you");
    EXPECT_EQ(got[1].body.toStdString(), "api\nClaude needs your permission to use Bash");
    EXPECT_EQ(got[1].replacesId, 0u) << "another session, another notice";
    EXPECT_EQ(got[2].summary, "Claude Code is done");
    // Calls 0 and 1 asked for new notices by passing 0, and the daemon is expected to number them
    // 1 and 2. So 2 is the notice of sess-b, while 1 would have overwritten that of sess-a.
    EXPECT_EQ(got[2].replacesId, 2u) << "the session's notice replaced";
    EXPECT_EQ(session.terminate(), 0);
}

}  // namespace
}  // namespace bellwick::test

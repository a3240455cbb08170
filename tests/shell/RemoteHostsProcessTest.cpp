// The real bellwick's remote commands against a real sshd and a real running app: a machine set
// up with the user's own ssh, its hook tool's event heard at a null sink through the forwarded
// socket (its own session bus, with no Bellwick on it, hears nothing), listed with when it last
// spoke, and removed again, leaving both machines as they were. And what each command answers
// when it cannot.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "RemoteHostSession.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/ToneFiles.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Everything below a folder: each path with its mode and bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
    // Paths relative to root are the keys, so two snapshots of the same folder compare with ==,
    // and a file added, lost or changed in between makes them differ.
    std::map<std::string, std::string> all;
    // The iterator throws when root does not exist, so a caller needs the folder in place first.
    // It lists a symlinked folder but does not go down into it.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // lstat describes a link itself, not what it points to, so a file swapped for a link shows
        // up as a change of mode.
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        // st_mode carries the file type as well as the permissions: a plain 0644 file is stored as
        // "33188:" and its bytes, a folder or socket as the number alone. Times and owners are
        // left out, so a file rewritten with the same bytes and mode counts as unchanged.
        all[fs::relative(entry.path(), root).string()] =
            std::to_string(st.st_mode) +
            (entry.is_regular_file() ? ":" + readFile(entry.path()) : "");
    }
    return all;
}

// Only the variable's presence counts, whatever its value. Where it is set, a missing prerequisite
// fails the test instead of skipping it.
bool required() { return std::getenv("BELLWICK_TEST_SESSION_BUS") != nullptr; }

class RemoteHostsProcessTest : public ::testing::Test {
  protected:
    // Both sessions are built as members before this runs, so their problems are already known.
    // FAIL and GTEST_SKIP return from here, and gtest then leaves the test body out.
    void SetUp() override {
        ensureWidgetApplication();
        for (const auto& p : {session.problem(), remote.problem()}) {
            if (p.empty()) continue;
            if (required()) FAIL() << p;
            GTEST_SKIP() << p;
        }
    }

    // The app, with Claude Code on and its sounds a tone at a sink of this test's.
    void startApp() {
        if (!std::getenv("PULSE_SERVER") || !haveFfmpeg()) {
            if (required()) FAIL() << "needs PULSE_SERVER and ffmpeg";
            GTEST_SKIP() << "needs PULSE_SERVER and ffmpeg";
        }
        // The recorder listens to this sink's monitor, so the sink has to exist first.
        sink.emplace();
        ASSERT_TRUE(sink->ok());
        recorder.emplace(sink->monitor());
        ASSERT_TRUE(recorder->start());
        const fs::path tone = session.home() / "tones/tone.wav";
        ASSERT_TRUE(makeTone(tone, 660, 0.3));
        auto defaults = agentsOnlyDefaults();
        defaults.update({{"claudeAgentEnabled", true},
                         {"claudeDoneSoundMode", "single"},
                         {"claudeDoneSoundPaths", {tone.string()}}});
        // Settings and environment go in before start(), since a running process no longer picks
        // up changes to its environment. PULSE_SINK sends the app's playback to the sink being
        // recorded.
        session.writeDefaults(defaults);
        session.extraEnvironment = {{"PULSE_SERVER", std::getenv("PULSE_SERVER")},
                                    {"PULSE_SINK", sink->name()}};
        session.start();
        ASSERT_TRUE(session.waitForTrayItem()) << session.output();
        // The tray item does not prove that the agent socket is there, and the remote commands
        // need it, so it is waited for separately.
        ASSERT_TRUE(runQtLoopUntil(
            [&] { return fs::exists(session.home() / ".run/bellwick/agent.sock"); }, 10s));
    }
    // Take the mark before the action that should sound, or a quick sound would fall ahead of it
    // and be missed. False means ten seconds went by in silence.
    bool heardAfter(std::size_t mark) {
        return runQtLoopUntil([&] { return recorder->firstSoundAfter(mark).has_value(); }, 10s);
    }

    // Order matters: remote keeps a reference to session, so session is built before it and
    // destroyed after it.
    AppSession session;
    RemoteHostSession remote{session};
    std::optional<PrivateSink> sink;
    std::optional<MonitorRecorder> recorder;
};

TEST_F(RemoteHostsProcessTest, SetUpHeardListedAndRemovedLeavingBothMachinesAsTheyWere) {
    const fs::path host = remote.server().home();
    fs::create_directories(host / ".claude");
    std::ofstream(host / ".claude/settings.json")
        << "{\n    \"model\": \"opus\",\n    \"hooks\": {\"Stop\": [{\"hooks\": [{\"type\": "
           "\"command\", \"command\": \"notify-send done\"}]}]}\n}\n";
    // Taken after the user's own Stop hook is written and before `add`, so removal has to bring
    // back that hook and the file's exact formatting.
    const auto hostBefore = tree(host);
    const auto sshBefore = tree(session.home() / ".ssh");

    Typed typed = remote.type({"remote", "add", "remotebox", "--agents", "claude"});
    ASSERT_EQ(typed.status, 0) << typed.out;
    EXPECT_NE(typed.out.find("\u2713 Claude Code: hooks in ~/.claude/settings.json (backed up "
                             "first)"),
              std::string::npos)
        << typed.out;
    EXPECT_EQ(typed.out.find("\u2717"), std::string::npos) << typed.out;
    typed = remote.type({"remote", "list"});
    EXPECT_EQ(typed.status, 0);
    EXPECT_NE(typed.out.find("remotebox  Claude Code  forwarding set up  never"), std::string::npos)
        << typed.out;

    // The app is not started yet, so this covers the refusal first; the same command succeeds
    // below.
    typed = remote.type({"remote", "test", "remotebox"});
    EXPECT_EQ(typed.status, 1);
    EXPECT_NE(typed.out.find("Bellwick is not running here"), std::string::npos) << typed.out;

    startApp();
    const auto mark = recorder->mark();
    typed = remote.type({"remote", "test", "remotebox"});
    EXPECT_EQ(typed.status, 0) << typed.out << session.output();
    EXPECT_NE(typed.out.find("\u2713 the sound arrived: Bellwick heard Claude Code finish on "
                             "remotebox"),
              std::string::npos)
        << typed.out;
    // The command's own report is not enough: the tone must really have reached the sink.
    EXPECT_TRUE(heardAfter(mark)) << session.output();
    typed = remote.type({"remote", "list"});
    EXPECT_NE(typed.out.find("just now: Claude Code finished"), std::string::npos) << typed.out;
    EXPECT_EQ(remote.hostBusSignals().find("path=/com/bellwick/agent"), std::string::npos)
        << "the other machine's own bus took the event:\n"
        << remote.hostBusSignals();

    typed = remote.type({"remote", "remove", "remotebox"});
    EXPECT_EQ(typed.status, 0) << typed.out;
    // The whole tree is compared, so a leftover backup or hook tool fails here just as a changed
    // settings file does.
    EXPECT_EQ(tree(host), hostBefore) << typed.out;
    EXPECT_EQ(tree(session.home() / ".ssh"), sshBefore) << typed.out;
    typed = remote.type({"remote", "list"});
    EXPECT_NE(typed.out.find("No host is set up"), std::string::npos) << typed.out;
    EXPECT_EQ(session.terminate(), 0);
}

TEST_F(RemoteHostsProcessTest, ASocketLeftByAConnectionThatDiedIsClearedAndTheTestGetsThrough) {
    ASSERT_EQ(remote.type({"remote", "add", "remotebox", "--agents", "claude"}).status, 0);
    startApp();
    // The user's own session, killed: its socket stays on the host, which replaces none.
    const fs::path socket = remote.server().home() / ".bellwick/agent.sock";
    // -N runs no remote command, so this client only holds the connection and its forwarding open.
    ChildProcess session1({remote.ssh().string(), "-N", RemoteHostSession::alias},
                          remote.environment(), session.desktop.dir() / "session1.log");
    ASSERT_TRUE(runQtLoopUntil([&] { return fs::exists(socket); }, 20s));
    // SIGKILL cannot be caught, so the client gets no chance to end the connection properly.
    session1.signal(SIGKILL);
    ASSERT_TRUE(session1.waitForExit(10s).has_value());
    // Leaves sshd a moment to deal with the dropped connection before the socket is looked for.
    runQtLoopFor(300ms);
    ASSERT_TRUE(fs::exists(socket)) << "sshd leaves it";

    const auto mark = recorder->mark();
    const Typed typed = remote.type({"remote", "test", "remotebox"});
    EXPECT_EQ(typed.status, 0) << typed.out;
    // Status 0 alone would not show that the leftover was noticed, so the message is checked too.
    EXPECT_NE(typed.out.find("a socket left over from an earlier connection"), std::string::npos)
        << typed.out;
    EXPECT_TRUE(heardAfter(mark)) << session.output();
    EXPECT_EQ(session.terminate(), 0);
}

TEST_F(RemoteHostsProcessTest, EachCommandSaysWhyItCannotWithItsStatus) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* words;
    };
    // Status 2 answers a malformed command line, 1 a well-formed command that could not be carried
    // out, 0 help and an empty list. The app is never started here, which the `test` case relies
    // on. `list` comes last, so it also shows that no `add` above it left a host behind.
    const Case cases[] = {
        {{"remote"}, 2, "bellwick remote add HOST"},
        {{"remote", "add"}, 2, "no host given"},
        {{"remote", "add", "box;touch pwned"}, 2, "is not a host name"},
        {{"remote", "add", "-oProxyCommand=touch pwned"}, 2, "unknown option"},
        {{"remote", "add", "a", "b"}, 2, "one host at a time"},
        {{"remote", "add", "remotebox", "--agents", "claude,nope"}, 2, "no agent named 'nope'"},
        {{"remote", "remove", "remotebox", "--all"}, 2, "unknown option '--all'"},
        {{"remote", "list", "x"}, 2, "unexpected argument 'x'"},
        {{"remote", "add", "--help"}, 0, "bellwick remote add HOST [--agents NAME,...]"},
        {{"remote", "remove", "remotebox"}, 1, "remotebox was not set up"},
        {{"remote", "test", "remotebox"}, 1, "Bellwick is not running"},
        {{"remote", "add", "nowhere.invalid"}, 1, "\u2717 cannot reach nowhere.invalid"},
        {{"remote", "list"}, 0, "No host is set up"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.arguments) line += " " + a;
        // Names the command in a failure: the fifth case reads " remote add a b".
        SCOPED_TRACE(line);
        const Typed typed = remote.type(c.arguments);
        EXPECT_EQ(typed.status, c.status) << typed.out;
        EXPECT_NE(typed.out.find(c.words), std::string::npos) << typed.out;
    }
    // Covers the unreachable host too, whose `add` gets past the argument checks before it fails.
    EXPECT_FALSE(fs::exists(session.home() / ".ssh/bellwick.conf"));
    // This file would mean that a host argument had been run as a command.
    EXPECT_FALSE(fs::exists(session.desktop.dir() / "pwned"));
}

}  // namespace
}  // namespace bellwick::test

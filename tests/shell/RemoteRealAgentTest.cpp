// The whole way from another machine, for real: a machine reached over a real sshd, set up with
// `bellwick remote add`; the real Claude Code runs there, offline, inside `ssh -t` in tmux, and
// its "needs you" and "done" sounds play here at a null sink, while that machine's own session
// bus (no Bellwick on it) hears nothing. Then the ssh client is killed with SIGKILL and the user
// reconnects: the next sound still arrives, on a server that replaces the socket the dead
// connection left and on one that keeps it (Debian's), once `bellwick remote test` cleared it.
// And `remote remove` leaves the other machine's agent files as they were before `add`.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RemoteHostSession.h"
#include "agents/AgentTestHome.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/RealAgents.h"
#include "support/ToneFiles.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kNeedsYouHz = 500;
constexpr double kDoneHz = 1200;
const std::string kUserSettings = "{\n  \"model\": \"opus\",\n  \"theme\": \"dark\"\n}\n";

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The process below `parent` whose name is `name`, or -1.
pid_t descendantNamed(pid_t parent, const std::string& name) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        if (readFile(entry.path() / "comm") != name + "\n") continue;
        for (pid_t up = pid; up > 1;) {
            if (up == parent) return pid;
            const std::string stat = readFile("/proc/" + std::to_string(up) + "/stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos) break;
            up = std::atoi(stat.c_str() + close + 4);
        }
    }
    return -1;
}

class RemoteRealAgentTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ensureWidgetApplication();
        if (!std::getenv("PULSE_SERVER")) BELLWICK_REAL_AGENT_CANNOT_RUN("needs PULSE_SERVER");
        if (!haveFfmpeg()) BELLWICK_REAL_AGENT_CANNOT_RUN("needs ffmpeg for the tones");
        for (const auto& p : {session.problem(), remote.problem()})
            if (!p.empty()) BELLWICK_REAL_AGENT_CANNOT_RUN(p);
        for (const auto& agent : realAgents())
            if (agent.name == "claude") claude = &agent;
        ASSERT_TRUE(claude);
        FakeFileLocations locations;
        locations.homePath = remote.server().home();
        PosixFiles files;
        if (auto why = RealAgentRun(*claude, locations, files, "").unavailable(); !why.empty())
            BELLWICK_REAL_AGENT_CANNOT_RUN(why);
        if (std::system("command -v tmux >/dev/null 2>&1") != 0)
            BELLWICK_REAL_AGENT_CANNOT_RUN("needs tmux");
    }

    // `ssh -t remotebox` in a tmux server of this desktop's, running Claude Code there.
    void startClaudeOverSsh() {
        const fs::path host = remote.server().home();
        std::string line = "cd " + shellQuoted((host / "project").string()) + " && exec env";
        for (const auto& [name, value] : realAgentEnvironment(*claude, host)) {
            line += ' ';
            std::string pair = name;
            pair += '=';
            pair += value;
            line += shellQuoted(pair);
        }
        line +=
            " " +
            shellQuoted((fs::path(BELLWICK_SOURCE_DIR) / "tests/hook/agents/offline.sh").string()) +
            " 18080 " + shellQuoted((realAgentsCache() / claude->binary).string());
        for (const auto& argument : realAgentArguments(*claude, host)) {
            line += ' ';
            line += shellQuoted(argument);
        }
        auto env = remote.environment();
        env["TERM"] = "xterm-256color";
        ASSERT_EQ(runWithin({"/usr/bin/tmux", "-f", "/dev/null", "-S", tmux.string(), "new-session",
                             "-d", "-x", "200", "-y", "50",
                             remote.ssh().string() + " -t " + RemoteHostSession::alias + " " +
                                 shellQuoted(line)},
                            env, session.desktop.dir() / "tmux.log", 20s),
                  0)
            << readFile(session.desktop.dir() / "tmux.log");
    }
    std::string screen() {
        const fs::path shot = session.desktop.dir() / "screen";
        runWithin({"/usr/bin/tmux", "-S", tmux.string(), "capture-pane", "-p"},
                  {{"PATH", "/usr/bin:/bin"}}, shot, 10s);
        return readFile(shot);
    }
    std::vector<std::string> heardSince(std::size_t mark, std::size_t want,
                                        std::chrono::seconds limit) {
        std::vector<std::string> heard;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (heard.size() < want && std::chrono::steady_clock::now() < deadline) {
            runQtLoopFor(250ms);
            heard = tonesHeard(recorder->since(mark), kNeedsYouHz, "needs you", kDoneHz, "done");
        }
        return heard;
    }
    // The hook as Claude Code's Stop hook runs it, through a new connection of the user's.
    bool nextSoundArrives() {
        const auto mark = recorder->mark();
        const auto ran = remote.onHost(
            shellQuoted((remote.server().home() / ".bellwick/bin/bellwick-hook").string()) +
            " claude done");
        EXPECT_EQ(ran.status, 0) << ran.out;
        return runQtLoopUntil([&] { return recorder->firstSoundAfter(mark).has_value(); }, 10s);
    }

    AppSession session;
    RemoteHostSession remote{session, GetParam()};
    const RealAgent* claude = nullptr;
    std::optional<PrivateSink> sink;
    std::optional<MonitorRecorder> recorder;
    fs::path tmux = session.desktop.dir() / "tmux.socket";
};

TEST_P(RemoteRealAgentTest, ClaudeCodeOverSshSpeaksHereAndAgainAfterItsConnectionIsKilled) {
    const fs::path host = remote.server().home();
    fs::create_directories(host / ".claude");
    std::ofstream(host / ".claude/settings.json") << kUserSettings;
    writeClaudeCodeState(host);
    fs::create_directories(host / "project");

    sink.emplace();
    ASSERT_TRUE(sink->ok());
    recorder.emplace(sink->monitor());
    ASSERT_TRUE(recorder->start());
    const auto needsYou = session.home() / "tones/needs-you.wav";
    const auto done = session.home() / "tones/done.wav";
    ASSERT_TRUE(makeTone(needsYou, kNeedsYouHz, 0.6) && makeTone(done, kDoneHz, 0.6));
    auto defaults = agentsOnlyDefaults();
    defaults.update({{"claudeAgentEnabled", true},
                     {"claudeNeedsYouSoundMode", "single"},
                     {"claudeNeedsYouSoundPaths", {needsYou.string()}},
                     {"claudeDoneSoundMode", "single"},
                     {"claudeDoneSoundPaths", {done.string()}}});
    session.writeDefaults(defaults);
    session.extraEnvironment = {{"PULSE_SERVER", std::getenv("PULSE_SERVER")},
                                {"PULSE_SINK", sink->name()}};
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();

    const Typed added = remote.type({"remote", "add", "remotebox", "--agents", "claude"});
    ASSERT_EQ(added.status, 0) << added.out;

    auto mark = recorder->mark();
    startClaudeOverSsh();
    auto heard = heardSince(mark, 1, 90s);
    ASSERT_EQ(heard, std::vector<std::string>{"needs you"}) << screen() << session.output();
    // A person reads the question before answering it.
    runQtLoopFor(1s);
    ASSERT_EQ(runWithin({"/usr/bin/tmux", "-S", tmux.string(), "send-keys", "Enter"},
                        {{"PATH", "/usr/bin:/bin"}}, session.desktop.dir() / "keys.log", 10s),
              0);
    heard = heardSince(mark, 2, 60s);
    EXPECT_EQ(heard, (std::vector<std::string>{"needs you", "done"}))
        << screen() << session.output();
    EXPECT_TRUE(fs::exists(host / "project/made-by-agent")) << screen();
    EXPECT_EQ(remote.hostBusSignals().find("path=/com/bellwick/agent"), std::string::npos)
        << "the other machine's own bus took an event:\n"
        << remote.hostBusSignals();

    // The ssh client dies; its socket stays behind on the host.
    const fs::path tmuxPid = session.desktop.dir() / "pane";
    runWithin({"/usr/bin/tmux", "-S", tmux.string(), "list-panes", "-F", "#{pane_pid}"},
              {{"PATH", "/usr/bin:/bin"}}, tmuxPid, 10s);
    const pid_t pane = std::atoi(readFile(tmuxPid).c_str());
    const pid_t ssh = readFile("/proc/" + std::to_string(pane) + "/comm") == "ssh\n"
                          ? pane
                          : descendantNamed(pane, "ssh");
    ASSERT_GT(ssh, 0) << screen();
    ASSERT_EQ(::kill(ssh, SIGKILL), 0);
    runQtLoopFor(500ms);
    EXPECT_TRUE(fs::exists(host / ".bellwick/agent.sock"));

    if (!GetParam()) {
        // Debian's sshd will not bind over it: the test clears it, as the hook tool does on
        // its next run, and says so.
        const Typed tested = remote.type({"remote", "test", "remotebox"});
        EXPECT_EQ(tested.status, 0) << tested.out;
        EXPECT_NE(tested.out.find("a socket left over from an earlier connection"),
                  std::string::npos)
            << tested.out;
        runQtLoopFor(1500ms);
    }
    EXPECT_TRUE(nextSoundArrives()) << session.output();

    runWithin({"/usr/bin/tmux", "-S", tmux.string(), "kill-server"}, {{"PATH", "/usr/bin:/bin"}},
              session.desktop.dir() / "kill.log", 10s);
    const Typed removed = remote.type({"remote", "remove", "remotebox"});
    EXPECT_EQ(removed.status, 0) << removed.out;
    EXPECT_EQ(readFile(host / ".claude/settings.json"), kUserSettings) << removed.out;
    EXPECT_FALSE(fs::exists(host / ".claude/settings.json.bellwick.bak"));
    EXPECT_FALSE(fs::exists(host / ".bellwick"));
    EXPECT_EQ(session.terminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, RemoteRealAgentTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "ReplacingOldSockets" : "KeepingOldSocketsAsDebiansDoes";
});

}  // namespace
}  // namespace bellwick::test

// The real bellwick's agent socket, heard at a null sink: a hook in a container stand-in (its
// own mount, user and network namespaces, no session bus, the socket bind-mounted), and bad
// input of every kind, after each of which the next real event still plays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppSession.h"
#include "SocketHookSession.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"
#include "support/UnixClient.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AgentSocketProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureWidgetApplication();
        const bool required = std::getenv("BELLWICK_TEST_SESSION_BUS") != nullptr;
        if (!std::getenv("PULSE_SERVER") || !haveFfmpeg()) {
            if (required) FAIL() << "needs PULSE_SERVER and ffmpeg";
            GTEST_SKIP() << "needs PULSE_SERVER and ffmpeg";
        }
        if (auto p = session.problem(); !p.empty()) {
            if (required) FAIL() << p;
            GTEST_SKIP() << p;
        }
        ASSERT_TRUE(sink.ok());
        ASSERT_TRUE(recorder.start());
        const fs::path tone = session.home() / "tones/done.wav";
        ASSERT_TRUE(makeTone(tone, 660, 0.3));
        auto defaults = agentsOnlyDefaults();
        // Claude Code plays the tone; Codex is off, so what floods in as Codex plays nothing.
        defaults.update({{"claudeAgentEnabled", true},
                         {"claudeDoneSoundMode", "single"},
                         {"claudeDoneSoundPaths", {tone.string()}},
                         {"claudeNeedsYouSoundMode", "single"},
                         {"claudeNeedsYouSoundPaths", {tone.string()}}});
        ASSERT_TRUE(startAtSink(session, sink, defaults)) << session.output();
    }

    fs::path socket() const { return agentSocketOf(session); }

    // The tool as an agent runs it, with no way to the app but the socket.
    void runHook() {
        EXPECT_EQ(runHookOverSocket(session, {BELLWICK_HOOK_PATH, "claude", "done"}), 0);
    }
    bool heardSince(std::size_t mark, std::chrono::milliseconds limit = 10s) {
        return runQtLoopUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }, limit);
    }

    AppSession session;
    PrivateSink sink;
    MonitorRecorder recorder{sink.monitor()};
};

// What `bellwick remote container` tells docker to do: "--mount type=bind,source=S,target=T
// -e BELLWICK_AGENT_SOCKET=V".
struct ContainerAdvice {
    std::string source, target, variable;
};

std::optional<ContainerAdvice> containerAdvice(const std::string& printed) {
    const auto mount = printed.find("--mount type=bind,source=");
    const auto target = printed.find(",target=", mount);
    const auto variable = printed.find(" -e BELLWICK_AGENT_SOCKET=", target);
    const auto end = printed.find('\n', variable);
    if (mount == std::string::npos || target == std::string::npos ||
        variable == std::string::npos || end == std::string::npos)
        return std::nullopt;
    const auto sourceStart = mount + std::string("--mount type=bind,source=").size();
    return ContainerAdvice{printed.substr(sourceStart, target - sourceStart),
                           printed.substr(target + 8, variable - target - 8),
                           printed.substr(variable + 4, end - variable - 4)};
}

TEST_F(AgentSocketProcessTest, AHookInAContainerSetUpAsTheCommandSaysIsHeardAcrossARestart) {
    auto env = session.desktop.environment(session.home());
    env.erase("DISPLAY");
    const fs::path printed = session.desktop.dir() / "container-advice";
    ChildProcess command({BELLWICK_APP_PATH, "remote", "container"}, env, printed);
    ASSERT_EQ(command.waitForExit(20s), 0);
    const std::string advice = readFile(printed);
    const auto mount = containerAdvice(advice);
    ASSERT_TRUE(mount) << advice;
    EXPECT_EQ(mount->source, socket().parent_path().string());

    // The container's /run is its own, the folder of the desktop's socket is mounted into it as
    // the command says, and the hook runs as the container's root, mapped to the desktop's user.
    // Between its two runs the desktop's Bellwick restarts.
    const fs::path go = session.desktop.dir() / "go";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    const std::string script =
        "set -e\n"
        "mount -t tmpfs tmpfs /run\n"
        "mkdir -p \"$2\"\n"
        "mount --bind \"$1\" \"$2\"\n"
        "test ! -e /run/user\n"
        "variable=$3 tool=$4\n"
        "hook() { env -i HOME=/nonexistent PATH=/usr/bin:/bin \"$variable\" \"$tool\" claude done; "
        "}\n"
        "hook\n"
        "read again < \"$5\"\n"
        "hook\n";
    auto mark = recorder.mark();
    ChildProcess container({"/usr/bin/unshare", "--mount", "--user", "--map-root-user", "--net",
                            "--fork", "--", "/bin/sh", "-c", script, "sh", mount->source,
                            mount->target, mount->variable, BELLWICK_HOOK_PATH, go.string()},
                           {{"PATH", "/usr/bin:/bin"}}, session.desktop.dir() / "container.log");
    ASSERT_TRUE(heardSince(mark)) << session.output();

    ASSERT_EQ(session.terminate(), 0);
    EXPECT_FALSE(fs::exists(socket())) << "the socket goes with the app";
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();
    ASSERT_TRUE(runQtLoopUntil([&] { return fs::exists(socket()); }, 10s));
    mark = recorder.mark();
    // The container waits for this; a container that has ended reads nothing.
    int fifo = -1;
    ASSERT_TRUE(runQtLoopUntil([&] {
        return (fifo = ::open(go.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0;
    })) << session.desktop.dir() / "container.log";
    EXPECT_EQ(::write(fifo, "again\n", 6), 6);
    ::close(fifo);
    EXPECT_EQ(container.waitForExit(20s), 0) << session.desktop.dir() / "container.log";
    EXPECT_TRUE(heardSince(mark)) << "the new socket, through the same mount\n" << session.output();
}

TEST_F(AgentSocketProcessTest, AfterEachKindOfBadInputTheNextRealEventPlays) {
    struct Case {
        const char* name;
        std::function<void()> send;
        bool sounds;  // whether the bad input itself may play
    };
    std::vector<int> held;
    const Case cases[] = {
        {"a line of 1 MiB",
         [&] {
             ASSERT_TRUE(sendOnce(
                 socket(), "bellwick1 claude done project=" + std::string(1 << 20, 'a') + "\n"));
         },
         false},
        {"100,000 lines in a second",
         [&] {
             const int fd = connectUnix(socket());
             ASSERT_GE(fd, 0);
             std::string batch;
             for (int i = 0; i < 1000; ++i) batch += "bellwick1 codex done project=flood\n";
             const auto start = std::chrono::steady_clock::now();
             for (int i = 0; i < 100; ++i) {
                 ASSERT_TRUE(sendAll(fd, batch)) << i;
                 std::this_thread::sleep_until(start + i * 10ms);
             }
             ::close(fd);
         },
         false},
        {"1,000 connections held open",
         [&] {
             const auto until = std::chrono::steady_clock::now() + 30s;
             while (held.size() < 1000 && std::chrono::steady_clock::now() < until) {
                 const int fd = connectUnix(socket(), true);
                 if (fd >= 0)
                     held.push_back(fd);
                 else
                     std::this_thread::sleep_for(1ms);  // the app's queue is full meanwhile
             }
             ASSERT_EQ(held.size(), 1000u);
         },
         false},
        {"a connection from another user",
         [&] {
             if (::geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
             // Anyone may reach the socket now: only the peer check keeps this one out.
             for (const auto& path :
                  {session.home(), session.home() / ".run", session.home() / ".run/bellwick"})
                 fs::permissions(path, fs::perms(0755));
             fs::permissions(socket(), fs::perms(0777));
             const pid_t child = ::fork();
             if (child == 0) {
                 if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
                 // Reaching it is the connection; the app may close it before the line is
                 // written, which is the point.
                 const int fd = connectUnix(socket());
                 if (fd < 0) ::_exit(3);
                 ::signal(SIGPIPE, SIG_IGN);
                 (void)sendAll(fd, "bellwick1 claude done\n");
                 ::_exit(0);
             }
             int status = -1;
             ASSERT_EQ(::waitpid(child, &status, 0), child);
             ASSERT_EQ(WEXITSTATUS(status), 0) << "it reached the socket";
         },
         false},
        {"an unknown agent",
         [&] { ASSERT_TRUE(sendOnce(socket(), "bellwick1 nosuchagent done\n")); }, false},
        {"a project with control characters",
         [&] {
             ASSERT_TRUE(
                 sendOnce(socket(), "bellwick1 claude needs_you project=a%0D%0A%1B%5B2Jb%00c\n"));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = recorder.mark();
        c.send();
        if (!c.sounds) {
            EXPECT_FALSE(heardSince(before, 800ms)) << "the bad input itself plays nothing";
        } else {
            EXPECT_TRUE(heardSince(before)) << "bounded, it is still an event";
            runQtLoopFor(600ms);  // until the tone has ended
        }
        const auto mark = recorder.mark();
        runHook();
        EXPECT_TRUE(heardSince(mark)) << "the next real event\n" << session.output();
        runQtLoopFor(600ms);
    }
    for (const int fd : held) ::close(fd);
    EXPECT_EQ(session.terminate(), 0);
}

}  // namespace
}  // namespace bellwick::test

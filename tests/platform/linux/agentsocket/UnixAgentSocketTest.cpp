// The agent socket on a real unix socket in a temp runtime folder: its file and modes, who may
// speak, and what floods of every kind leave of the next real event. Limits run in virtual
// time; the bytes are real.
#include "platform/linux/agentsocket/UnixAgentSocket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/PumpedQueue.h"
#include "support/CapturingLog.h"
#include "support/TempDir.h"
#include "support/UnixClient.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type but keeps the setuid, setgid and sticky bits. A missing path gives 0, which matches neither
// the 0700 nor the 0600 expected below.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

class UnixAgentSocketTest : public ::testing::Test {
  protected:
    UnixAgentSocketTest() : runtime_(fs::path("/tmp")) {}

    fs::path socketPath() const { return runtime_.path() / "bellwick" / "agent.sock"; }

    // Built on first use, so a test can arrange the folder before its first call. Listening
    // follows the observers: adding them opens the socket and removeAllObservers() closes it.
    // Later calls return the same object without adding observers again.
    UnixAgentSocket& socket() {
        if (!socket_) {
            socket_ = std::make_unique<UnixAgentSocket>(socketPath(), queue, queue, &log);
            for (const AgentRow& row : agentTable())
                for (const AgentEvent& event : row.events) {
                    const std::string name = notificationName(row, event);
                    socket_->addObserver(name, [this, name](const AgentEventContext& context) {
                        // sizeof counts the terminating NUL, so minus 1 gives the prefix length,
                        // 19. The name com.bellwick.agent.codex.done with project api is recorded
                        // as "codex.done api", and without a project as "codex.done".
                        heard.push_back(name.substr(sizeof "com.bellwick.agent." - 1) +
                                        (context.project.empty() ? "" : " " + context.project));
                    });
                }
        }
        return *socket_;
    }
    // Runs the socket's side until the condition holds, in real time, bounded.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        // The condition is tested before any pumping, so one that already holds returns at once. A
        // test that expects silence therefore has to pump for a while itself.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            queue.pump(20ms);
        }
        return true;
    }
    // The real event every test ends with: it must still come through.
    void expectTheNextRealEventHeard() {
        // Counting from here keeps events heard earlier in the test from passing for this one.
        const std::size_t before = heard.size();
        ASSERT_TRUE(sendOnce(socketPath(), "bellwick1 claude needs_you project=real\n"));
        EXPECT_TRUE(pumpUntil([&] { return heard.size() > before; }));
        // After a timeout heard may still be empty, and back() on an empty vector is undefined.
        if (heard.size() > before) {
            EXPECT_EQ(heard.back(), "claude.needs_you real");
        }
    }

    TempDir runtime_;
    PumpedQueue queue;
    CapturingLog log;
    // Declared after queue and log, so it is destroyed before them: the socket was handed both and
    // must not outlive them.
    std::unique_ptr<UnixAgentSocket> socket_;
    std::vector<std::string> heard;
};

TEST_F(UnixAgentSocketTest, MakesAPrivateSocketInAPrivateFolderAndTakesItsEvents) {
    // A folder left too open by someone is made private; a stale socket is replaced.
    fs::create_directories(socketPath().parent_path());
    fs::permissions(socketPath().parent_path(), fs::perms(0755));
    {
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = unixAddress(socketPath());
        // bind() creates the file and close() does not remove it, so the path stays behind with
        // nobody listening, as after a run that ended without cleaning up.
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    EXPECT_EQ(connectUnix(socketPath()), -1) << "the earlier run's socket refuses";
    ASSERT_TRUE(socket().isListening()) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_EQ(modeOf(socketPath().parent_path()), 0700u);
    EXPECT_EQ(modeOf(socketPath()), 0600u);
    struct stat info {};
    ASSERT_EQ(::lstat(socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));

    ASSERT_TRUE(sendOnce(socketPath(), "bellwick1 codex done project=api\n"));
    ASSERT_TRUE(pumpUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, (std::vector<std::string>{"codex.done api"}));
    // The event can be heard before the end of the connection has been noticed, so the count is
    // waited for and not read once.
    EXPECT_TRUE(pumpUntil([&] { return socket().openConnections() == 0; }))
        << "the hook's connection is closed once it has ended";
}

TEST_F(UnixAgentSocketTest, RemovesItsFileWhenObservationEndsButNotALaterRunsSocket) {
    ASSERT_TRUE(socket().isListening());
    socket().removeAllObservers();
    EXPECT_FALSE(socket().isListening());
    EXPECT_FALSE(fs::exists(fs::symlink_status(socketPath())));
    EXPECT_EQ(connectUnix(socketPath()), -1);

    // Listening again, then a later run puts its own socket there: leaving, this one keeps it.
    ASSERT_TRUE(socket().addObserver("com.bellwick.agent.claude.done", [](const auto&) {}));
    // Both objects now use one path, and the later one has put its own file there. If the first
    // removed whatever bears the name, the later run would keep listening on a socket no client
    // could find.
    UnixAgentSocket later(socketPath(), queue, queue, &log);
    ASSERT_TRUE(later.addObserver("com.bellwick.agent.claude.done", [](const auto&) {}));
    socket().removeAllObservers();
    EXPECT_TRUE(fs::exists(fs::symlink_status(socketPath())));
    // The file alone proves little, since a stale socket also leaves one; only a successful
    // connection shows that somebody is listening.
    const int fd = connectUnix(socketPath());
    EXPECT_GE(fd, 0) << "the later run's socket still answers";
    if (fd >= 0) ::close(fd);
}

TEST_F(UnixAgentSocketTest, RefusesAFolderItCannotTrust) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& runtime)> arrange;
        const char* logged;
    };
    // Each arrange function prepares a fresh runtime folder and returns the socket path to try.
    // The linked folder leads to a real directory, so only a check that does not follow links
    // refuses it. The 120-letter folder name alone exceeds the 108 bytes Linux has for a unix
    // socket path.
    const Case cases[] = {
        {"the folder is a link",
         [](const fs::path& runtime) {
             fs::create_directories(runtime / "elsewhere");
             fs::create_directory_symlink(runtime / "elsewhere", runtime / "bellwick");
             return runtime / "bellwick" / "agent.sock";
         },
         "is not a folder"},
        {"the folder is a file",
         [](const fs::path& runtime) {
             std::ofstream(runtime / "bellwick") << "x";
             return runtime / "bellwick" / "agent.sock";
         },
         "is not a folder"},
        {"no runtime folder",
         [](const fs::path& runtime) { return runtime / "gone" / "bellwick" / "agent.sock"; },
         "cannot make"},
        {"a path too long for a socket",
         [](const fs::path& runtime) { return runtime / std::string(120, 'p') / "agent.sock"; },
         "too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder and log for each case, so that nothing left by one affects the next and exactly
        // one logged line can be demanded.
        TempDir runtime(fs::path("/tmp"));
        CapturingLog caseLog;
        UnixAgentSocket refused(c.arrange(runtime.path()), queue, queue, &caseLog);
        EXPECT_FALSE(refused.addObserver("com.bellwick.agent.claude.done", [](const auto&) {}));
        EXPECT_FALSE(refused.isListening());
        ASSERT_EQ(caseLog.lines.size(), 1u);
        EXPECT_NE(caseLog.lines[0].find(c.logged), std::string::npos) << caseLog.lines[0];
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        EXPECT_EQ(caseLog.lines[0].rfind("Bellwick: no agent socket: ", 0), 0u);
    }
}

TEST_F(UnixAgentSocketTest, AConnectionOfAnotherUserSaysNothing) {
    if (::geteuid() != 0) {
        if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << "needs root to be another user";
        GTEST_SKIP() << "needs root to be another user";
    }
    ASSERT_TRUE(socket().isListening());
    // Let anyone reach the socket, so the peer check is all that stands in the way.
    fs::permissions(runtime_.path(), fs::perms(0755));
    // Opened only after the socket is listening, because starting up makes the folder private
    // again. Connecting takes search permission on the folders and write permission on the socket
    // file.
    fs::permissions(socketPath().parent_path(), fs::perms(0777));
    fs::permissions(socketPath(), fs::perms(0777));
    // The child leaves through _exit on every path, so it never runs the fixture's destructors or
    // the rest of the tests. Its status tells what failed: 2 for changing user, 3 for connecting.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = connectUnix(socketPath());
        if (fd < 0) ::_exit(3);
        // Reaching it is the connection; the app may hang up before the line is written,
        // which is the point.
        const char line[] = "bellwick1 claude done project=intruder\n";
        (void)::send(fd, line, sizeof line - 1, MSG_NOSIGNAL);
        // Wait for the app to hang up.
        char byte;
        (void)::read(fd, &byte, 1);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    // The child waits for the app to hang up, and that happens only while this process pumps. A
    // blocking waitpid here would leave both waiting for each other.
    ASSERT_TRUE(pumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "it could connect";
    // Gives a line that was wrongly let through time to reach the observers before heard is
    // checked.
    queue.pump(100ms);
    EXPECT_TRUE(heard.empty());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "Bellwick: agent socket: dropped a connection: uid 65534");
    expectTheNextRealEventHeard();
}

TEST_F(UnixAgentSocketTest, AMebibyteLineIsDroppedAndTheNextLineComesThrough) {
    ASSERT_TRUE(socket().isListening());
    const int fd = connectUnix(socketPath());
    ASSERT_GE(fd, 0);
    // Sends from its own thread because a mebibyte does not fit the socket's buffer: the sender
    // blocks until the main thread pumps and the other side reads.
    std::thread writer([fd] {
        sendAll(fd, "bellwick1 claude done project=" + std::string(1 << 20, 'a') + "\n" +
                        "bellwick1 codex done project=after\n");
        ::close(fd);
    });
    EXPECT_TRUE(pumpUntil([&] { return !heard.empty(); }));
    writer.join();
    EXPECT_EQ(heard, (std::vector<std::string>{"codex.done after"}));
    expectTheNextRealEventHeard();
}

TEST_F(UnixAgentSocketTest, AHundredThousandLinesASecondAreHeldToTheRate) {
    ASSERT_TRUE(socket().isListening());
    const int fd = connectUnix(socketPath());
    ASSERT_GE(fd, 0);
    std::atomic<bool> done{false};
    std::thread writer([fd, &done] {
        std::string batch;
        for (int i = 0; i < 1000; ++i) batch += "bellwick1 codex done project=flood\n";
        // A second of it: 100 batches of 1,000 lines, one every 10 ms.
        const auto start = std::chrono::steady_clock::now();
        // The wake-up times count from start, so time spent sending does not add up over the
        // batches. A failed send ends the flood early.
        for (int i = 0; i < 100 && sendAll(fd, batch); ++i)
            std::this_thread::sleep_until(start + i * 10ms);
        ::close(fd);
        // Set after the close, so that done together with no open connections means the whole
        // flood has been dealt with.
        done = true;
    });
    // Meanwhile, the other connections are served.
    pumpUntil([&] { return !heard.empty(); });
    expectTheNextRealEventHeard();
    EXPECT_TRUE(pumpUntil([&] { return done && socket().openConnections() == 0; }, 20s));
    writer.join();
    // Virtual time stands still: the flood gets its connection's burst, and nothing more.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "codex.done flood"), 8);
    expectTheNextRealEventHeard();
}

TEST_F(UnixAgentSocketTest, AThousandConnectionsHeldOpenLeaveRoomForTheNextRealOne) {
    ASSERT_TRUE(socket().isListening());
    std::vector<int> held;
    // Connections beyond the kernel's queue wait until the socket has taken some: virtual
    // time moves on meanwhile, so that the accept rate lets them in.
    while (held.size() < 1000) {
        // The connection is made without blocking: with the kernel's queue full it fails with
        // EAGAIN, where a blocking connect would hang the only thread that can pump the queue
        // empty.
        const int fd = connectUnix(socketPath(), true);
        if (fd >= 0) {
            held.push_back(fd);
            continue;
        }
        ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
        queue.pump(10ms);
        queue.advance(std::chrono::milliseconds(100));
    }
    // Fifty rounds move virtual time on by 5 s, letting in connections still waiting in the
    // kernel's queue.
    for (int i = 0; i < 50; ++i) {
        queue.pump(10ms);
        queue.advance(std::chrono::milliseconds(100));
    }
    EXPECT_LE(socket().openConnections(), AgentSocketLimits{}.connections);
    // Many of them were closed for newer ones: their peers see the end.
    std::size_t closedByTheApp = 0;
    for (const int fd : held) {
        char byte;
        // A result of 0 means the peer has closed. A connection still open and silent gives -1 at
        // once, because of MSG_DONTWAIT.
        if (::recv(fd, &byte, 1, MSG_DONTWAIT) == 0) ++closedByTheApp;
    }
    EXPECT_GE(closedByTheApp, 1000u - AgentSocketLimits{}.connections);
    // Sent while all 1,000 descriptors are still held, so the new connection has to find room
    // among them.
    expectTheNextRealEventHeard();
    for (const int fd : held) ::close(fd);
    EXPECT_TRUE(pumpUntil([&] { return socket().openConnections() == 0; }));
}

TEST_F(UnixAgentSocketTest, UnknownAgentsAndControlCharactersNeverBecomeMore) {
    ASSERT_TRUE(socket().isListening());
    ASSERT_TRUE(sendOnce(socketPath(),
                         "bellwick1 nosuchagent done\n"
                         "bellwick1 claude reboot\n"
                         "bellwick1 codex done project=a%0D%0Ab%1B%5D0%3Bowned%07c%00d\n"));
    ASSERT_TRUE(pumpUntil([&] { return !heard.empty(); }));
    queue.pump(100ms);
    // The first two lines yield nothing. In the third, the escapes are decoded after the line has
    // been split off, so %0D%0A starts no new line; CR, LF, ESC, BEL and NUL vanish, while %5D and
    // %3B stay as ] and ;.
    EXPECT_EQ(heard, (std::vector<std::string>{"codex.done ab]0;ownedcd"}));
    expectTheNextRealEventHeard();
}

}  // namespace
}  // namespace bellwick::test

// The user's own ssh against a real sshd (Debian's, in namespaces of the test's own): one login
// carries every script, nothing is ever asked, host keys are checked even where the user's
// configuration turns that off, and the files of the other machine are reached through it.
#include "platform/linux/remote/OpenSshConnection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "agents/remote/RemoteFiles.h"
#include "support/SshServer.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readAll(const fs::path& path) {
    // A file that is missing or can't be opened reads as empty, which lets a caller poll a log
    // before it exists.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void append(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next ssh reads it.
    std::ofstream(path, std::ios::app) << text;
}

// Whether a socket there takes a connection.
bool accepts(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Cut to fit if too long, so paths must stay within sun_path, 108 bytes on Linux with the
    // terminator.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // A socket file whose listener is gone refuses the connection, so a leftover counts as not
    // accepting though it still exists.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

class OpenSshConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a working server the tests are skipped on an ordinary machine but fail under CI,
        // where a skip could hide that nothing ran.
        if (!server.problem().empty()) {
            if (std::getenv("CI")) FAIL() << server.problem();
            GTEST_SKIP() << server.problem();
        }
        ssh = server.client(local.path(), "remotebox");
    }

    SshServer server;
    TempDir local;
    fs::path ssh;
};

TEST_F(OpenSshConnectionTest, OneLoginCarriesEveryScriptAndTheFilesOfTheOtherMachine) {
    OpenSshConnection connection("remotebox", ssh.string());
    ASSERT_EQ(connection.open(), std::nullopt);
    // The closing cat copies the input to the output, so one comparison covers host name, home
    // folder and input, the last with no newline added.
    const auto who = connection.run("uname -n; printf '%s\\n' \"$HOME\"; cat\n", "and the input");
    ASSERT_TRUE(who.succeeded()) << who.err;
    EXPECT_EQ(who.out, "remotebox\n" + server.home().string() + "\nand the input");

    // A megabyte of every byte value, as the hook tool's upload is.
    std::string tool(1 << 20, '\0');
    std::mt19937 random(7);
    for (auto& byte : tool) byte = static_cast<char>(random());
    RemoteFiles files(connection);
    // The space, the quote and the $(tool) would split the path or run a command if the remote
    // shell saw it unquoted.
    const fs::path target = server.home() / ".bellwick/bin/it's a $(tool)";
    ASSERT_FALSE(files.createDirectories(target.parent_path()));
    ASSERT_FALSE(files.writeAtomically(target, tool, {.newMode = 0755}));
    // Read straight from the disk, not through the connection, so that a fault shared by writing
    // and reading back can't cancel out.
    EXPECT_EQ(readAll(target), tool);
    EXPECT_EQ(files.status(target).mode, 0755U);
    EXPECT_EQ(files.read(target).bytes, tool);

    // Several hundred scripts on the one login: sshd saw one.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(files.status(target).kind, FileKind::regular);
    connection.close();
    const auto log = readAll(server.log());
    std::size_t logins = 0;
    for (auto at = log.find("Accepted publickey"); at != std::string::npos;
         at = log.find("Accepted publickey", at + 1))
        ++logins;
    EXPECT_EQ(logins, 1U) << log;
}

TEST_F(OpenSshConnectionTest, ALoginThatWouldNeedAskingFailsWithSshsOwnWords) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* words;
    };
    const fs::path config = local / ".ssh/config";
    // Taken before a case breaks anything; the cases edit copies of it.
    const std::string good = readAll(config);
    const Case cases[] = {
        {"a key the host does not know",
         [&] {
             ASSERT_EQ(runWithin({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                                  (local / "other").string()},
                                 {}, local / "keygen.log", 20s),
                       0);
             std::string text = good;
             // 15 is the length of .ssh/id_ed25519; the identity then names the key just made,
             // which the server was never told of.
             text.replace(text.find(".ssh/id_ed25519"), 15, "other");
             std::ofstream(config) << text;
         },
         "Permission denied"},
        {"a host key never seen", [&] { std::ofstream(local / ".ssh/known_hosts"); },
         "Host key verification failed"},
        // The user's own setting does not turn the check off for Bellwick.
        {"host key checking turned off, and a host key never seen",
         [&] {
             // Opening for writing empties the file, so no host key is known.
             std::ofstream(local / ".ssh/known_hosts");
             std::string text = good;
             // Placed right after the first line, ahead of the other options, since ssh keeps the
             // first value it finds for an option.
             text.insert(text.find('\n') + 1, "    StrictHostKeyChecking no\n");
             std::ofstream(config) << text;
         },
         "Host key verification failed"},
        {"a host that does not resolve",
         [&] {
             std::string text = good;
             // The .invalid domain is reserved and never resolves; 9 is the length of the address
             // it replaces.
             text.replace(text.find("127.0.0.1"), 9, "nowhere.invalid");
             std::ofstream(config) << text;
         },
         "nowhere.invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the client's files anew, so that one case's damage does not reach the next; the
        // case that only empties known_hosts relies on this for its config.
        server.client(local.path(), "remotebox");
        c.breakIt();
        OpenSshConnection connection("remotebox", ssh.string());
        const auto error = connection.open();
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(c.words), std::string::npos) << *error;
        EXPECT_FALSE(connection.isOpen());
    }
}

TEST_F(OpenSshConnectionTest, ItsOwnConnectionForwardsNothingAFreshOneWhatTheUserConfigured) {
    TempDir desktop;
    const fs::path listening = desktop / "agent.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", listening.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    const fs::path forwarded = server.home() / "forwarded.sock";
    // Must be in place before either login, as ssh reads its configuration when it starts.
    append(local / ".ssh/config",
           "    RemoteForward " + forwarded.string() + " " + listening.string() + "\n");

    OpenSshConnection connection("remotebox", ssh.string());
    ASSERT_EQ(connection.open(), std::nullopt);
    const char* check = "if [ -S \"$HOME/forwarded.sock\" ]; then echo yes; else echo no; fi\n";
    // Asked before the fresh run: sshd can leave the forwarded socket behind, and the file test
    // would then say yes for the shared login too.
    EXPECT_EQ(connection.run(check).out, "no\n");
    const auto fresh = connection.runFresh(check);
    EXPECT_EQ(fresh.out, "yes\n") << fresh.err;
    ::close(fd);
}

// Whether a forward may replace the socket an ended connection left: sshd's own setting.
TEST_F(OpenSshConnectionTest, AForwardOverALeftOverSocketNeedsTheServersLeave) {
    for (const bool unlinks : {false, true}) {
        SCOPED_TRACE(unlinks ? "StreamLocalBindUnlink yes" : "StreamLocalBindUnlink no");
        // A server for each pass, since the setting is sshd's own and not the client's.
        SshServer host({.unlinksStaleSockets = unlinks, .sessionEnvironment = {}});
        ASSERT_EQ(host.problem(), "");
        TempDir home;
        const auto program = host.client(home.path(), "remotebox");
        OpenSshConnection connection("remotebox", program.string());
        ASSERT_EQ(connection.open(), std::nullopt);
        const std::string remote = (host.home() / "probe.sock").string();
        std::string error;
        // The local end need not exist: ssh connects to it only when something comes in through
        // the forward, and sshd itself accepts on the remote socket.
        ASSERT_TRUE(connection.forward(remote, "/nonexistent.sock", error)) << error;
        EXPECT_TRUE(accepts(remote));
        ASSERT_TRUE(connection.cancelForward(remote, "/nonexistent.sock"));
        EXPECT_TRUE(fs::exists(remote)) << "sshd leaves the socket behind";
        EXPECT_FALSE(accepts(remote));
        // Binding fails on a path that already exists unless sshd removes the old socket first, so
        // success must equal the setting.
        EXPECT_EQ(connection.forward(remote, "/nonexistent.sock", error), unlinks) << error;
    }
}

TEST_F(OpenSshConnectionTest, ClosingEndsTheMasterAndLeavesNothingBehind) {
    auto connection = std::make_unique<OpenSshConnection>("remotebox", ssh.string());
    ASSERT_EQ(connection->open(), std::nullopt);
    connection->close();
    EXPECT_FALSE(connection->isOpen());
    // The master logged out, and opening again logs in anew.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // sshd writes its log in its own time, so this polls for up to ten seconds; past that the
    // expectation below fails instead of the loop hanging.
    while (readAll(server.log()).find("disconnected by user") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_NE(readAll(server.log()).find("disconnected by user"), std::string::npos);
    EXPECT_EQ(connection->open(), std::nullopt);
    EXPECT_TRUE(connection->run("true\n").succeeded());
}

}  // namespace
}  // namespace bellwick::test

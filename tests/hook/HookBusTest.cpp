// How the tool finds the session bus, and that a missing or broken bus never holds it up.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "BusObserver.h"
#include "HookProcess.h"
#include "PrivateBus.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using Variables = std::map<std::string, std::string>;

// A unix socket that takes connections into its backlog and never says a word.
class SilentSocket {
  public:
    // The kernel completes connections from the backlog without an accept, so a client connects
    // and then waits for an answer that never comes. With keepOpen false the descriptor is closed
    // at once, but the socket's file stays on disk and connecting to it is refused.
    explicit SilentSocket(const fs::path& path, bool keepOpen = true) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed, so copying at most one byte less than the array leaves it
        // terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 16) != 0) {
            ADD_FAILURE() << "cannot listen on " << path;
        }
        if (!keepOpen) close();
    }
    ~SilentSocket() { close(); }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

  private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        // Marks it closed, so the destructor does not close the same number again after an early
        // close.
        fd_ = -1;
    }
    int fd_ = -1;
};

class HookBusTest : public ::testing::Test {
  protected:
    // HOME points at the fixture's temporary folder unless the caller's variables already name
    // one, since emplace keeps an existing entry.
    HookResult runCodexNeedsYou(Variables variables) {
        variables.emplace("HOME", home_.path().string());
        return HookProcess::run({"codex", "needs_you"}, HookProcess::environment(variables),
                                HookInputPlan{"", true});
    }

    PrivateBus& bus_ = PrivateBus::shared();
    TempDir home_;
    TempDir scratch_;
};

// One way for the bus to be unusable: setUp prepares the folder it is given and returns the
// variables that lead the tool there.
struct Fault {
    const char* name;
    std::function<Variables(const fs::path& scratch)> setUp;
};

TEST_F(HookBusTest, WithoutAWorkingBusExitsQuicklyAndSilently) {
    const Fault faults[] = {
        {"no bus in the runtime dir",
         [](const fs::path& dir) {
             return Variables{{"XDG_RUNTIME_DIR", dir.string()}};
         }},
        {"address of a missing socket",
         [](const fs::path& dir) {
             return Variables{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "gone").string()}};
         }},
        {"stale socket in the runtime dir",
         [](const fs::path& dir) {
             // Closed before the tool runs, so only the dead socket file is left under the name a
             // runtime dir's bus has.
             SilentSocket stale(dir / "bus", false);
             return Variables{{"XDG_RUNTIME_DIR", dir.string()}};
         }},
        {"runtime dir bus that is not a socket",
         [](const fs::path& dir) {
             fs::create_directory(dir / "bus");
             return Variables{{"XDG_RUNTIME_DIR", dir.string()}};
         }},
        {"address that is not one",
         [](const fs::path&) {
             return Variables{{"DBUS_SESSION_BUS_ADDRESS", "no bus here"}};
         }},
        {"only transports that launch or resolve",
         [](const fs::path&) {
             return Variables{{"DBUS_SESSION_BUS_ADDRESS",
                               "autolaunch:;tcp:host=localhost,port=1;launchd:env=X"}};
         }},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // A new folder for each fault, because two of them create an entry called "bus" and would
        // collide in a shared one.
        TempDir dir;
        expectQuickAndSilent(runCodexNeedsYou(fault.setUp(dir.path())));
    }
}

TEST_F(HookBusTest, ABusThatNeverAnswersIsGivenUpOnInTime) {
    SilentSocket silent(scratch_ / "silent");
    // The silent socket is tried alone, then ahead of a working bus in the list. Both runs must
    // end in time; whether the second one reaches the working bus is not checked here.
    for (const auto& variables :
         {Variables{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch_ / "silent").string()}},
          Variables{{"DBUS_SESSION_BUS_ADDRESS",
                     "unix:path=" + (scratch_ / "silent").string() + ";" + bus_.address()}}}) {
        expectQuickAndSilent(runCodexNeedsYou(variables));
    }
}

TEST_F(HookBusTest, NeverStartsAProcessToReachABus) {
    const fs::path marker = scratch_ / "launched";
    // The unixexec transport runs a program and talks to it over its standard streams. Unescaped,
    // the last argument reads "touch <marker>;cat", so the marker file exists if the shell was
    // ever started. The semicolon is written %3B because a plain one would end the address.
    const std::string launch =
        "unixexec:path=/bin/sh,argv0=sh,argv1=-c,argv2=touch%20" + marker.string() + "%3Bcat";
    expectQuickAndSilent(runCodexNeedsYou({{"DBUS_SESSION_BUS_ADDRESS", launch}}));
    // A working bus after it in the list must not lead to the launch either.
    expectQuickAndSilent(
        runCodexNeedsYou({{"DBUS_SESSION_BUS_ADDRESS", launch + ";" + bus_.address()}}));
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(HookBusTest, FindsTheBusAsADesktopSessionWould) {
    // A path with characters the address format escapes, reached through a link.
    const fs::path odd = scratch_ / "a b,c=d";
    // The comma separates an address's keys and the equals sign their values, so the "escaped
    // path" entry below spells this folder a%20b%2cc%3dd.
    fs::create_directory(odd);
    fs::create_symlink(bus_.socketPath(), odd / "bus");
    const std::string dead = "unix:path=" + (scratch_ / "gone").string();
    // The home folder has no "bus" in it, so a tool that preferred the runtime dir would post
    // nothing and the test would fail.
    const std::string empty = home_.path().string();

    const struct {
        const char* name;
        Variables variables;
    } ways[] = {
        {"address variable", {{"DBUS_SESSION_BUS_ADDRESS", bus_.address()}}},
        {"address variable wins over the runtime dir",
         {{"DBUS_SESSION_BUS_ADDRESS", bus_.address()}, {"XDG_RUNTIME_DIR", empty}}},
        {"later entry of the address list",
         {{"DBUS_SESSION_BUS_ADDRESS", "autolaunch:;" + dead + ";" + bus_.address()}}},
        {"escaped path",
         {{"DBUS_SESSION_BUS_ADDRESS",
           "unix:path=" + scratch_.path().string() + "/a%20b%2cc%3dd/bus,guid=0123"}}},
        {"empty address variable falls back to the runtime dir",
         {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", bus_.runtimeDir().string()}}},
        {"runtime dir", {{"XDG_RUNTIME_DIR", bus_.runtimeDir().string()}}},
    };
    // Connected before the first run, since a signal is not kept for observers that join later.
    BusObserver observer(bus_.address());
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const HookResult result = runCodexNeedsYou(way.variables);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // Exactly one signal must arrive: collect also returns extra ones sent before the tool
        // left the bus, so a signal posted twice fails here.
        EXPECT_EQ(observer.collect(1),
                  std::vector<AgentSignal>({{"com.bellwick.agent.codex", "needs_you", "a{ss}"}}));
    }
}

TEST_F(HookBusTest, WithoutAnyVariableTriesTheUsersRuntimeBus) {
    // The path is built from the real user id, so it can be a live desktop's bus. The test goes on
    // only when nothing is there, which leaves the tool a fallback that cannot be reached.
    const fs::path fallback = "/run/user/" + std::to_string(::getuid()) + "/bus";
    if (fs::exists(fallback)) {
        GTEST_SKIP() << "a real session bus lives at " << fallback << "; not posting to it";
    }
    expectQuickAndSilent(runCodexNeedsYou({}));
}

}  // namespace
}  // namespace bellwick::test

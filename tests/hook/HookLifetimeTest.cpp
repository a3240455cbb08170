// The tool ends on its own terms: an input that never ends and signals both end it with 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "BusObserver.h"
#include "HookProcess.h"
#include "PrivateBus.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

// A complete request that would give a signal if acted on, so an empty collect(0) shows that the
// tool posted nothing without seeing the end of its input.
const std::string kPermission = R"({"notification_type":"permission_prompt"})";

// True once the process sits in poll(), i.e. it is past start-up and waits for its input.
bool waitingForInput(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // The first field is the number of the system call the process is blocked in. While it is
        // running the file holds a word instead, the extraction fails and the loop tries again a
        // millisecond later.
        std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
        long number = -1;
        if (file >> number) {
#ifdef SYS_poll
            // Some architectures have no poll system call and offer only ppoll.
            if (number == SYS_poll) return true;
#endif
            if (number == SYS_ppoll) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class HookLifetimeTest : public ::testing::Test {
  protected:
    std::vector<std::string> environment() const {
        return HookProcess::environment(
            {{"DBUS_SESSION_BUS_ADDRESS", bus_.address()}, {"HOME", home_.path().string()}});
    }

    PrivateBus& bus_ = PrivateBus::shared();
    TempDir home_;
};

TEST_F(HookLifetimeTest, AnInputThatNeverEndsIsGivenUpOn) {
    BusObserver observer(bus_.address());
    // `false` keeps the write end open after the bytes are sent, so the child gets valid JSON but
    // no end of file. The 5000 milliseconds below lie well under the 20 seconds after which run()
    // kills the child.
    const HookResult result = HookProcess::run({"claude", "notification"}, environment(),
                                               HookInputPlan{kPermission, false});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_LT(result.elapsed.count(), 5000);
    EXPECT_TRUE(observer.collect(0).empty());
}

// A "done" is decided without the input, which is read only for its context: an agent that
// holds it open costs the tool a moment, and the event still goes out.
TEST_F(HookLifetimeTest, ADoneWhoseInputNeverEndsStillGoesOutAtOnce) {
    BusObserver observer(bus_.address());
    const HookResult result = HookProcess::run({"claude", "done"}, environment(),
                                               HookInputPlan{R"({"session_id":"s")", false});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_LT(result.elapsed.count(), 1000);
    EXPECT_EQ(observer.collect(1).size(), 1u);
}

TEST_F(HookLifetimeTest, EndsWithStatusZeroOnTerminationSignals) {
    BusObserver observer(bus_.address());
    // Left to their default action, these signals would kill the process, and `exited` would be
    // false.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1}) {
        SCOPED_TRACE(strsignal(signal));
        bool waited = false;
        const HookResult result =
            HookProcess::run({"claude", "notification"}, environment(),
                             HookInputPlan{kPermission, false}, [&](pid_t pid) {
                                 // The signal goes out even when the wait timed out, so the child
                                 // is still brought to an end and run() can return.
                                 waited = waitingForInput(pid);
                                 ::kill(pid, signal);
                             });
        // Stops the whole test, as each further signal could cost another ten seconds of waiting.
        ASSERT_TRUE(waited);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_LT(result.elapsed.count(), 1000);
    }
    EXPECT_TRUE(observer.collect(0).empty());
}

}  // namespace
}  // namespace bellwick::test

// The real bellwick when the session bus goes away under it: a new bus at the same address
// gets it back (its name, its tray item, its ear for the agents), and a bus on which it cannot
// have its name again makes it quit with status 1 instead of running deaf.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <chrono>
#include <cstdlib>
#include <string>

#include "AppSession.h"
#include "shell/SingleInstance.h"
#include "support/MonitorRecorder.h"
#include "support/PrivateSink.h"
#include "support/QtLoop.h"
#include "support/ToneFiles.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class BusRestartProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureWidgetApplication();
        required_ = std::getenv("BELLWICK_TEST_SESSION_BUS") != nullptr;
        if (auto p = session.problem(); !p.empty()) {
            if (required_) FAIL() << p;
            GTEST_SKIP() << p;
        }
    }
    bool holdsTheName() {
        auto* bus = session.desktop.bus().interface();
        return bus && bus->isServiceRegistered(QString::fromLatin1(SingleInstance::serviceName));
    }
    // Runs the hook tool as Claude Code does when it has finished.
    std::optional<int> claudeDone() {
        ChildProcess hook({BELLWICK_HOOK_PATH, "claude", "done"},
                          {{"HOME", session.home().string()},
                           {"DBUS_SESSION_BUS_ADDRESS", session.desktop.busAddress()},
                           {"PATH", "/usr/bin:/bin"}},
                          session.desktop.dir() / "hook.log");
        return hook.waitForExit(10s);
    }

    bool required_ = false;
    AppSession session;
};

TEST_F(BusRestartProcessTest, ANewBusAtTheSameAddressGetsTheNameTheTrayItemAndTheHooksBack) {
    if (!std::getenv("PULSE_SERVER")) {
        if (std::getenv("BELLWICK_TEST_PULSE_SERVER")) FAIL() << "PULSE_SERVER is not set";
        GTEST_SKIP() << "needs PULSE_SERVER";
    }
    ASSERT_TRUE(haveFfmpeg()) << "ffmpeg makes the tone";
    const auto tone = session.home() / "tones/done.wav";
    ASSERT_TRUE(makeTone(tone, 880, 0.4));
    PrivateSink sink;
    ASSERT_TRUE(sink.ok());
    MonitorRecorder recorder{sink.monitor()};
    ASSERT_TRUE(recorder.start());
    auto defaults = agentsOnlyDefaults();
    defaults["claudeAgentEnabled"] = true;
    defaults["claudeDoneSoundMode"] = "single";
    defaults["claudeDoneSoundPaths"] = {tone.string()};
    session.writeDefaults(defaults);
    session.extraEnvironment = {{"PULSE_SERVER", std::getenv("PULSE_SERVER")},
                                {"PULSE_SINK", sink.name()}};
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();
    ASSERT_TRUE(holdsTheName());

    ASSERT_TRUE(session.desktop.killBus(true)) << "a new session bus at the same address";
    const auto restarted = std::chrono::steady_clock::now();
    session.startPanel();
    EXPECT_TRUE(runQtLoopUntil([&] { return holdsTheName(); }, 5s)) << "the name again within 5 s\n"
                                                                    << session.output();
    EXPECT_TRUE(session.waitForTrayItem(5s)) << "the tray item again within 5 s\n"
                                             << session.output();
    EXPECT_LT(std::chrono::steady_clock::now() - restarted, 5s);
    ASSERT_TRUE(session.waitForEntry(QStringLiteral("Quit Bellwick"), [](const MenuEntry& entry) {
        return entry.enabled;
    })) << "its menu on the new bus";

    const auto mark = recorder.mark();
    EXPECT_EQ(claudeDone(), 0);
    EXPECT_TRUE(runQtLoopUntil([&] { return recorder.firstSoundAfter(mark).has_value(); }, 10s))
        << "Claude's done sound at the sink\n"
        << session.output();
    EXPECT_EQ(session.launchAgain(), 0) << "a second launch finds this one\n"
                                        << session.secondOutput();
    // The command line reaches it too: the tray shows what it asked for.
    auto env = session.desktop.environment(session.home());
    env.erase("DISPLAY");
    ChildProcess mute({BELLWICK_APP_PATH, "mute"}, env, session.desktop.dir() / "mute.log");
    EXPECT_EQ(mute.waitForExit(20s), 0);
    EXPECT_TRUE(session.waitForEntry(QStringLiteral("Mute All Sounds"), [](const MenuEntry& entry) {
        return entry.toggleState == 1;
    })) << session.output();

    const auto output = session.output();
    for (const char* line :
         {"Bellwick: lost the session bus (", "Bellwick: connected to the session bus again as ",
          "Bellwick: answering the command line again",
          "Bellwick: holds com.bellwick.Bellwick again", "Bellwick: listening for agents again",
          "Bellwick: tray item up again", "Bellwick: back on the session bus after "})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_EQ(session.terminate(), 0) << output;
}

TEST_F(BusRestartProcessTest, ABusOnWhichAnotherHasTheNameMakesItQuitWithStatusOne) {
    session.writeDefaults(agentsOnlyDefaults());
    session.start();
    ASSERT_TRUE(session.waitForTrayItem()) << session.output();

    // The bus goes, and stays away until the app has tried twice and waits a second to try
    // again.
    ASSERT_TRUE(session.desktop.killBus(false));
    ASSERT_TRUE(runQtLoopUntil(
        [&] { return session.output().find("; trying again in 1 s") != std::string::npos; }, 10s))
        << session.output();
    // Then it comes back, with the name already taken, as by a Bellwick started meanwhile.
    ASSERT_TRUE(session.desktop.killBus(true));
    ASSERT_TRUE(
        session.desktop.bus().registerService(QString::fromLatin1(SingleInstance::serviceName)));
    EXPECT_EQ(session.waitForExit(20s), 1) << session.output();
    const auto output = session.output();
    EXPECT_NE(output.find("Bellwick: cannot rejoin the session bus (another Bellwick"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Bellwick: settings saved, monitors stopped; quitting"),
              std::string::npos)
        << "the orderly shutdown\n"
        << output;
}

}  // namespace
}  // namespace bellwick::test

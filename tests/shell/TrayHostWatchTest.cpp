/*
 * Exercises how TrayHostWatch decides which kind of tray host to use and reports it through one
 * callback. The fixture's callback counts its calls in ready and keeps the last answer in found,
 * so a test can check both the choice and that it came once. Two clocks are in play: D-Bus and X
 * traffic needs the real Qt loop, while the deadline moves only when a test advances the virtual
 * queue. A test can therefore pass 30 seconds instantly, or prove that an answer did not come from
 * the deadline.
 */
#include <gtest/gtest.h>

#include <optional>

#include "FakeStatusNotifierWatcher.h"
#include "FakeXEmbedTray.h"
#include "PrivateDesktop.h"
#include "X11Windows.h"
#include "shell/TrayHostWatch.h"
#include "support/QtLoop.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {
namespace {

// The wait for a panel, on a private bus and X display, with the deadline in virtual time.
class TrayHostWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureQtApplication();
        // Both macros return from SetUp, so display and app stay empty when there is no desktop.
        // The environment variable turns a skip into a failure.
        if (!desktop.ok()) {
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << desktop.error();
            GTEST_SKIP() << desktop.error();
        }
        // Xvfb resets when its last client leaves, refusing connections for a moment.
        display.emplace(desktop.display());
        app.emplace(QDBusConnection::connectToBus(QString::fromStdString(desktop.busAddress()),
                                                  QStringLiteral("tray-host-watch")));
    }
    void TearDown() override {
        // The watch goes before the bus connection it was given is closed. TearDown also runs
        // after a skipped SetUp, hence the check on app.
        watch.reset();
        if (app) QDBusConnection::disconnectFromBus(app->name());
    }
    void startWatch(std::optional<QDBusConnection> bus, const std::string& display) {
        watch = std::make_unique<TrayHostWatch>(
            queue, TrayHostWatch::watcherWait,
            [this](TrayHost host) {
                ++ready;
                found = host;
            },
            bus ? *bus : QDBusConnection(QString()), display);
    }
    void startWatch() { startWatch(*app, desktop.display()); }

    PrivateDesktop desktop;
    std::optional<X11Windows> display;
    std::optional<QDBusConnection> app;
    VirtualQueue queue;
    std::unique_ptr<TrayHostWatch> watch;
    int ready = 0;
    std::optional<TrayHost> found;
};

TEST_F(TrayHostWatchTest, WithoutAPanelTheItemGoesUpAfterThirtySeconds) {
    startWatch();
    // Real time for bus and X replies to arrive; the virtual deadline has not moved yet.
    runQtLoopFor(std::chrono::milliseconds(100));
    // 29.9 s is just short of the deadline, and the 0.1 s below completes the 30.
    queue.advanceSeconds(29.9);
    EXPECT_EQ(ready, 0);
    queue.advanceSeconds(0.1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(found, TrayHost::none);
    queue.advanceSeconds(60);
    EXPECT_EQ(ready, 1) << "once";
}

TEST_F(TrayHostWatchTest, WithNeitherABusNorADisplayThereIsNothingToWaitFor) {
    startWatch(std::nullopt, "");
    // Runs what is due without advancing time, so the answer cannot come from the deadline.
    queue.runPending();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(found, TrayHost::none);
}

TEST_F(TrayHostWatchTest, APanelAlreadyThereIsUsedAtOnce) {
    FakeStatusNotifierWatcher panel(desktop.bus());
    startWatch();
    EXPECT_TRUE(runQtLoopUntil([&] { return ready == 1; }));
    EXPECT_EQ(found, TrayHost::statusNotifier);
    // Passes the 30 s deadline, which must not report a second time.
    queue.advanceSeconds(31);
    EXPECT_EQ(ready, 1);
}

TEST_F(TrayHostWatchTest, APanelThatComesLaterIsUsedWhenItsHostRegisters) {
    startWatch();
    FakeStatusNotifierWatcher panel(desktop.bus());
    // Cleared before the loop runs again, so the watch meets a watcher that has no host yet.
    panel.hostRegistered = false;
    ASSERT_TRUE(panel.ok());
    runQtLoopFor(std::chrono::milliseconds(300));
    EXPECT_EQ(ready, 0) << "a watcher without a host is not enough for Qt";
    panel.announceHost();
    EXPECT_TRUE(runQtLoopUntil([&] { return ready == 1; }));
    EXPECT_EQ(found, TrayHost::statusNotifier);
}

// An XEmbed-only tray (trayer, stalonetray, old panels): no watcher on the bus at all.
TEST_F(TrayHostWatchTest, AnXEmbedTrayIsUsedWithinASecondWhetherThereFirstOrLater) {
    for (bool trayFirst : {true, false}) {
        SCOPED_TRACE(trayFirst ? "tray first" : "tray later");
        // Both passes share one fixture, so the count and the answer start afresh.
        ready = 0;
        found.reset();
        std::optional<FakeXEmbedTray> tray;
        if (trayFirst) tray.emplace(desktop.display());
        startWatch();
        if (!trayFirst) {
            runQtLoopFor(std::chrono::milliseconds(200));
            EXPECT_EQ(ready, 0);
            tray.emplace(desktop.display());
        }
        ASSERT_TRUE(tray->ok());
        EXPECT_TRUE(runQtLoopUntil([&] { return ready == 1; }, std::chrono::seconds(1)))
            << "no wait for the 30 s deadline";
        EXPECT_EQ(found, TrayHost::xembed);
        queue.advanceSeconds(31);
        EXPECT_EQ(ready, 1) << "once";
        // Destroyed while the tray still exists, so the tray's removal at the end of the pass
        // cannot reach this watch.
        watch.reset();
    }
}

}  // namespace
}  // namespace bellwick::test

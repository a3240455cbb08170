#include <gtest/gtest.h>

#include "FakeStatusNotifierWatcher.h"
#include "PrivateDesktop.h"
#include "shell/TrayHostWatch.h"
#include "support/QtLoop.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {
namespace {

// The wait for a panel, on a private bus, with the deadline in virtual time.
class TrayHostWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureQtApplication();
        if (!desktop.ok()) {
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << desktop.error();
            GTEST_SKIP() << desktop.error();
        }
        app.emplace(QDBusConnection::connectToBus(QString::fromStdString(desktop.busAddress()),
                                                  QStringLiteral("tray-host-watch")));
    }
    void TearDown() override {
        watch.reset();
        if (app) QDBusConnection::disconnectFromBus(app->name());
    }
    void startWatch() {
        watch = std::make_unique<TrayHostWatch>(
            queue, TrayHostWatch::watcherWait, [this] { ++ready; }, *app);
    }

    PrivateDesktop desktop;
    std::optional<QDBusConnection> app;
    VirtualQueue queue;
    std::unique_ptr<TrayHostWatch> watch;
    int ready = 0;
};

TEST_F(TrayHostWatchTest, WithoutAPanelTheItemGoesUpAfterThirtySeconds) {
    startWatch();
    runQtLoopFor(std::chrono::milliseconds(100));
    queue.advanceSeconds(29.9);
    EXPECT_EQ(ready, 0);
    queue.advanceSeconds(0.1);
    EXPECT_EQ(ready, 1);
    queue.advanceSeconds(60);
    EXPECT_EQ(ready, 1) << "once";
}

TEST_F(TrayHostWatchTest, APanelAlreadyThereIsUsedAtOnce) {
    FakeStatusNotifierWatcher panel(desktop.bus());
    startWatch();
    EXPECT_TRUE(runQtLoopUntil([&] { return ready == 1; }));
    queue.advanceSeconds(31);
    EXPECT_EQ(ready, 1);
}

TEST_F(TrayHostWatchTest, APanelThatComesLaterIsUsedWhenItsHostRegisters) {
    startWatch();
    FakeStatusNotifierWatcher panel(desktop.bus());
    panel.hostRegistered = false;
    ASSERT_TRUE(panel.ok());
    runQtLoopFor(std::chrono::milliseconds(300));
    EXPECT_EQ(ready, 0) << "a watcher without a host is not enough for Qt";
    panel.announceHost();
    EXPECT_TRUE(runQtLoopUntil([&] { return ready == 1; }));
}

}  // namespace
}  // namespace bellwick::test

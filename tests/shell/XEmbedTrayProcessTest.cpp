#include <gtest/gtest.h>

#include <QDBusConnectionInterface>

#include "AppSession.h"
#include "FakeXEmbedTray.h"
#include "support/QtLoop.h"

namespace bellwick::test {
namespace {

using Clock = std::chrono::steady_clock;

// The bound on docking. A sanitizer build starts the app several times slower, and when the
// tray is there first the launch itself is part of the time; the wait proper is held to 1 s
// in every build by TrayHostWatchTest.
#ifdef __SANITIZE_ADDRESS__
constexpr std::chrono::milliseconds dockLimit{10000};
#else
constexpr std::chrono::milliseconds dockLimit{1000};
#endif

// The real bellwick on a desktop whose only tray is of the XEmbed kind: no
// StatusNotifierWatcher on the bus.
class XEmbedTrayProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureQtApplication();
        session = std::make_unique<AppSession>(/*panelFirst=*/false);
        if (auto p = session->problem(); !p.empty()) {
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << p;
            GTEST_SKIP() << p;
        }
        session->writeDefaults({{"agentAnnouncementShown", true}});
    }
    // When the app holds its bus name it is up: the single-instance claim comes just before
    // the launch that creates the tray item.
    bool waitUntilRunning() {
        return runQtLoopUntil(
            [&] {
                return session->desktop.bus().interface()->isServiceRegistered(
                    QStringLiteral("com.bellwick.Bellwick"));
            },
            std::chrono::seconds(20));
    }
    // The time from `since` to the first dock request, within the limit.
    std::optional<Clock::duration> waitForDock(FakeXEmbedTray& tray, Clock::time_point since,
                                               std::chrono::milliseconds limit) {
        if (!runQtLoopUntil(
                [&] {
                    tray.poll();
                    return !tray.docked.empty();
                },
                limit))
            return std::nullopt;
        return Clock::now() - since;
    }
    std::unique_ptr<AppSession> session;
};

TEST_F(XEmbedTrayProcessTest, TheIconDocksWithinASecondWhetherTheTrayIsThereFirstOrComesLater) {
    for (bool trayFirst : {true, false}) {
        SCOPED_TRACE(trayFirst ? "tray first" : "tray later");
        if (!trayFirst) SetUp();
        std::optional<FakeXEmbedTray> tray;
        if (trayFirst) tray.emplace(session->desktop.display());
        session->start();
        ASSERT_TRUE(waitUntilRunning()) << session->output();
        if (!trayFirst) {
            runQtLoopFor(std::chrono::milliseconds(500));  // the app waits now
            tray.emplace(session->desktop.display());
        }
        ASSERT_TRUE(tray->ok());
        const auto since = Clock::now();
        auto took = waitForDock(*tray, since, dockLimit);
        ASSERT_TRUE(took) << "no dock request within " << dockLimit.count() << " ms\n"
                          << session->output();
        std::cout << (trayFirst ? "tray first" : "tray later") << ": docked "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(*took).count()
                  << " ms after the app was up\n";
        // The tray keeps answering while the icon settles and paints.
        auto settle = [&](std::chrono::milliseconds time) {
            runQtLoopUntil([&] { return tray->poll(), false; }, time);
        };
        settle(std::chrono::milliseconds(500));
        session->screenshot(trayFirst ? "xembed-tray" : "xembed-tray-later");
        // Qt may dock a fresh icon window when it sees the tray arrive; one stays.
        EXPECT_EQ(tray->iconsNow(), 1) << "one icon";
        if (trayFirst) {
            // A right click opens Bellwick's own menu, with check boxes.
            tray->click(tray->docked.back(), 3);
            EXPECT_TRUE(runQtLoopUntil(
                [&] {
                    for (auto& w : session->x11().named("Bellwick"))
                        if (w.viewable && w.name == "Bellwick") return true;
                    return false;
                },
                std::chrono::seconds(5)))
                << "the menu opens";
            settle(std::chrono::milliseconds(300));
            session->screenshot("xembed-menu");
        }
        EXPECT_EQ(session->terminate(), 0) << session->output();
        session.reset();
    }
}

}  // namespace
}  // namespace bellwick::test

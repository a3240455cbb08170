// Desktop notices against python-dbusmock's notification daemon on a private bus.
#include "platform/linux/session/FreedesktopNotifier.h"

#include <gtest/gtest.h>

#include "platform/linux/MockedSystemBus.h"
#include "support/NotifyCalls.h"

namespace bellwick::test {
namespace {

using namespace std::chrono_literals;

const QString notifications = "org.freedesktop.Notifications";
const QString notificationsPath = "/org/freedesktop/Notifications";

DesktopNotice notice(std::string tag, std::string summary, std::string body,
                     std::vector<int> processes = {}) {
    return {std::move(tag), std::move(summary), std::move(body), std::move(processes)};
}

// start() brings up the mock daemon and then a notifier on the same bus. Tests that need a
// notifier with windows, or want to keep the one they have, call startMock() themselves.
class NotificationDaemonMock : public MockedSystemBus {
  protected:
    // parameters is JSON for the mock's template, such as its capabilities; left empty, the
    // template's defaults hold. Each call also makes a new notifier, so ids learnt from an earlier
    // daemon are not carried over.
    void start(const std::string& parameters = "") {
        startMock("notification_daemon", notifications, parameters);
        notifier = std::make_unique<FreedesktopNotifier>(*bus, log);
    }

    std::vector<NotifyCall> calls() { return notifyCalls(*bus); }

    // True once at least count calls have arrived, so a surplus call goes unnoticed here. Tests
    // that need an exact number let the loop run on for a while and then compare the size.
    bool waitForCalls(std::size_t count) {
        return runQtLoopUntil([&] { return calls().size() >= count; }, 10000ms);
    }

    std::unique_ptr<FreedesktopNotifier> notifier;
};

// Each show() waits for its call to arrive before the next one, since notices of one tag sent back
// to back may be merged, as the next test shows.
TEST_F(NotificationDaemonMock, OneNoticePerTagEachLaterOneReplacingItSilentWithTheAppsIcon) {
    start();
    notifier->show(notice("claude\n\ns1", "Claude Code is done", "bellwick"));
    ASSERT_TRUE(waitForCalls(1));
    notifier->show(notice("claude\n\ns1", "Claude Code needs you",
                          "bellwick\nClaude needs your permission to use Bash"));
    ASSERT_TRUE(waitForCalls(2));
    notifier->show(notice("claude\n\ns2", "Claude Code is done", "api"));
    ASSERT_TRUE(waitForCalls(3));
    runQtLoopFor(200ms);

    const auto got = calls();
    ASSERT_EQ(got.size(), 3u);
    for (const auto& c : got) {
        EXPECT_EQ(c.appName, "Bellwick");
        EXPECT_EQ(c.icon, "bellwick");
        EXPECT_TRUE(c.actions.isEmpty());
        EXPECT_EQ(c.hints.value("suppress-sound"), QVariant(true));
        EXPECT_EQ(c.hints.value("desktop-entry"), QVariant("bellwick"));
        EXPECT_EQ(c.timeout, -1);
    }
    EXPECT_EQ(got[0].summary, "Claude Code is done");
    EXPECT_EQ(got[0].body, "bellwick");
    EXPECT_EQ(got[0].replacesId, 0u);
    // The daemon numbers from 1: the same session's next notice replaces the first.
    EXPECT_EQ(got[1].replacesId, 1u);
    EXPECT_EQ(got[1].summary, "Claude Code needs you");
    EXPECT_EQ(got[1].body, "bellwick\nClaude needs your permission to use Bash");
    EXPECT_EQ(got[2].replacesId, 0u) << "another session gets a notice of its own";
    EXPECT_TRUE(log.snapshot().empty());
}

TEST_F(NotificationDaemonMock, NoticesInQuickSuccessionStillReplaceTheirOwn) {
    start();
    // Before any answer: only the latest of a tag waits, and then replaces the first.
    for (int i = 0; i < 5; ++i)
        notifier->show(notice("s1", "Claude Code needs you", "n" + std::to_string(i)));
    // The loop has not run between the five calls, so n0 to n3 are dropped unsent and a single
    // Notify carries n4.
    ASSERT_TRUE(waitForCalls(1));
    runQtLoopFor(500ms);
    const auto got = calls();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, "n4");
    notifier->show(notice("s1", "Claude Code is done", "later"));
    notifier->show(notice("s1", "Claude Code is done", "latest"));
    // Now that the daemon has answered once, neither notice is dropped: with n4 that makes three
    // calls, and both new ones name id 1.
    ASSERT_TRUE(waitForCalls(3));
    runQtLoopFor(300ms);
    const auto all = calls();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].replacesId, 1u);
    EXPECT_EQ(all[2].replacesId, 1u);
    EXPECT_EQ(all[2].body, "latest");
}

TEST_F(NotificationDaemonMock, ABodyIsEscapedOnlyForADaemonThatReadsMarkup) {
    struct Case {
        const char* name;
        std::string parameters;
        QString body;
    };
    // The mock's default capabilities include markup, so <, > and & must reach it as entities. The
    // second daemon does not list markup, and the same body must arrive untouched.
    const Case cases[] = {
        {"markup", "", "Edit &lt;src/a.h&gt; &amp; more"},
        {"plain text", R"({"capabilities": "body actions"})", "Edit <src/a.h> & more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case has no mock yet; later ones must free the bus name before the next mock
        // can own it.
        if (mock) stopMock(notifications);
        start(c.parameters);
        notifier->show(notice("s1", "Claude Code needs you", "Edit <src/a.h> & more"));
        ASSERT_TRUE(waitForCalls(1));
        EXPECT_EQ(calls().back().body, c.body);
    }
}

TEST_F(NotificationDaemonMock, WithoutADaemonNothingBreaksAndOneLogLineSaysWhy) {
    start();
    // The notifier was made while a daemon ran. Now the name has no owner, so calls to it fail
    // with D-Bus's ServiceUnknown error.
    stopMock(notifications);
    for (int i = 0; i < 3; ++i) notifier->show(notice("s1", "Claude Code is done", "bellwick"));
    ASSERT_TRUE(runQtLoopUntil([&] { return !log.snapshot().empty(); }, 10000ms));
    runQtLoopFor(300ms);
    // A different tag fails too, yet must not add a second line: the limit is not counted per tag.
    notifier->show(notice("s2", "Claude Code is done", "api"));
    runQtLoopFor(300ms);
    const auto lines = log.snapshot();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Bellwick: no desktop notification", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("ServiceUnknown"), std::string::npos) << lines[0];

    // A daemon that starts later gets the next notice.
    startMock("notification_daemon", notifications);
    // The daemon came back through startMock() and not start(), so this is the same notifier that
    // failed before; it has to recover without being rebuilt.
    notifier->show(notice("s1", "Claude Code needs you", "bellwick"));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls()[0].summary, "Claude Code needs you");
    EXPECT_EQ(log.snapshot().size(), 1u);
}

// Finds window 77 for process 4242 and notes what it raised.
class FakeAgentWindows final : public AgentWindows {
  public:
    std::optional<Window> find(std::span<const int> processes) override {
        for (const int pid : processes)
            if (pid == 4242) return 77;
        return std::nullopt;
    }
    void raise(Window window) override { raised.push_back(window); }
    std::vector<Window> raised;
};

TEST_F(NotificationDaemonMock, ShowIsOfferedOnlyWithAWindowAndADaemonThatHasActionsAndRaisesIt) {
    struct Case {
        const char* name;
        std::string parameters;
        std::vector<int> processes;
        bool offered;
    };
    const Case cases[] = {
        {"a window found", R"({"capabilities": "body actions"})", {1, 4242}, true},
        {"no window found", R"({"capabilities": "body actions"})", {1, 2}, false},
        {"no processes: another machine's event", R"({"capabilities": "body actions"})", {}, false},
        {"a daemon without actions", R"({"capabilities": "body"})", {4242}, false},
    };
    // Actions go out as key and label in turn. A click on the notice itself invokes default and
    // the button invokes show, so both must raise the window.
    const QStringList show{"default", "Show", "show", "Show"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (mock) stopMock(notifications);
        startMock("notification_daemon", notifications, c.parameters);
        FakeAgentWindows windows;
        FreedesktopNotifier withWindows(*bus, log, &windows);
        withWindows.show(notice("s1", "Claude Code needs you", "web", c.processes));
        ASSERT_TRUE(waitForCalls(1));
        EXPECT_EQ(calls()[0].actions, c.offered ? show : QStringList{});
        // A fresh mock numbers its first notice 1, so these signals all name the notice just
        // shown. show and default each raise window 77 and other is ignored, which gives {77, 77}.
        // Where no action was offered, the same signals must raise nothing.
        for (const char* action : {"show", "default", "other"}) {
            call(notifications, notificationsPath, mockInterface, "EmitSignal",
                 {notifications, "ActionInvoked", "us", QVariantList{1u, QString(action)}});
        }
        runQtLoopFor(300ms);
        const std::vector<AgentWindows::Window> raisedTwice{77, 77};
        EXPECT_EQ(windows.raised, c.offered ? raisedTwice : std::vector<AgentWindows::Window>{});
        // Once the notice is closed, its action is gone with it.
        call(notifications, notificationsPath, mockInterface, "EmitSignal",
             {notifications, "NotificationClosed", "uu", QVariantList{1u, 2u}});
        call(notifications, notificationsPath, mockInterface, "EmitSignal",
             {notifications, "ActionInvoked", "us", QVariantList{1u, QString("show")}});
        runQtLoopFor(200ms);
        // The count stays at 2 and does not reach 3, as the closed notice's id no longer leads to
        // a window.
        EXPECT_EQ(windows.raised.size(), c.offered ? 2u : 0u);
    }
}

// The app's bus connection came back anew: what the notifier knew of the old one is gone.
TEST_F(NotificationDaemonMock, AfterTheBusCameBackNoticesStartAfreshAndShowStillWorks) {
    startMock("notification_daemon", notifications, R"({"capabilities": "body actions"})");
    FakeAgentWindows windows;
    FreedesktopNotifier notifier(*bus, log, &windows);
    notifier.show(notice("s1", "Claude Code is done", "web", {4242}));
    ASSERT_TRUE(waitForCalls(1));
    // A second connection under its own name to the same bus, so the mock still holds notice 1 and
    // goes on counting from it.
    auto again = QDBusConnection::connectToBus(QString::fromStdString(address), "notices-again");
    ASSERT_TRUE(again.isConnected());
    notifier.reconnect(again);
    notifier.show(notice("s1", "Claude Code needs you", "web", {4242}));
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(calls()[1].replacesId, 0u) << "the old id means nothing on a new connection";
    // The mock gave the second notice id 2. The signal must be matched to the id learnt after
    // reconnect() and raise the window exactly once.
    call(notifications, notificationsPath, mockInterface, "EmitSignal",
         {notifications, "ActionInvoked", "us", QVariantList{2u, QString("show")}});
    ASSERT_TRUE(runQtLoopUntil([&] { return !windows.raised.empty(); }));
    EXPECT_EQ(windows.raised, std::vector<AgentWindows::Window>{77});
    QDBusConnection::disconnectFromBus("notices-again");
}

}  // namespace
}  // namespace bellwick::test

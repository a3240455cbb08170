#include <gtest/gtest.h>

#include "AccessibilityBus.h"
#include "AppSession.h"
#include "support/QtLoop.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

using namespace std::chrono_literals;

// The real bellwick as a screen reader or a GUI test robot meets its settings window: opened
// from the tray menu over dbusmenu, then read and driven through the accessibility bus.
class SettingsWindowProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A widget application, so the widget tests after this one in the program find one.
        ensureWidgetApplication();
        session = std::make_unique<AppSession>();
        if (auto p = session->problem(); !p.empty()) {
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << p;
            GTEST_SKIP() << p;
        }
        a11y = std::make_unique<AccessibilityBus>(session->desktop);
        if (!a11y->ok()) GTEST_SKIP() << a11y->problem();
        session->writeDefaults({{"agentAnnouncementShown", true}});
        session->extraEnvironment[AccessibilityBus::enableVariable] = "1";
        session->start();
        ASSERT_TRUE(session->waitForTrayItem()) << session->output();
    }
    void TearDown() override {
        if (session) session->terminate();
        a11y.reset();
    }
    // Chooses "Settings..." in the tray menu and waits for the window on the bus.
    AccessibleRef openSettings() {
        auto item = session->tray().entry("Settings...");
        EXPECT_TRUE(item);
        if (item) session->tray().click(item->id);
        auto frame = a11y->waitFor("frame", "Bellwick Settings");
        EXPECT_TRUE(frame) << "no frame named Bellwick Settings: " << session->output();
        return frame.value_or(AccessibleRef{});
    }
    AccessibleRef found(const AccessibleRef& from, const QString& role, const QString& name) {
        auto object = a11y->find(from, role, name);
        EXPECT_TRUE(object) << "no " << role.toStdString() << " named " << name.toStdString();
        return object.value_or(AccessibleRef{});
    }

    std::unique_ptr<AppSession> session;
    std::unique_ptr<AccessibilityBus> a11y;
};

TEST_F(SettingsWindowProcessTest, MuteFromTheWindowReachesTheFileAndTheTrayMenu) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    for (const char* tab : {"General", "Battery", "CPU", "WiFi", "USB", "Agents (NEW)", "Sounds"})
        found(window, "page tab", tab);
    const AccessibleRef general = found(window, "page tab", "General");
    const AccessibleRef usb = found(window, "page tab", "USB");
    EXPECT_TRUE(a11y->has(general, AtspiState::selected)) << "the first tab is shown";
    EXPECT_TRUE(a11y->doAction(usb, {"Press", "Select", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] { return a11y->has(usb, AtspiState::selected); }));
    EXPECT_FALSE(a11y->has(general, AtspiState::selected));
    EXPECT_TRUE(a11y->doAction(general, {"Press", "Select", "Click"}));

    EXPECT_TRUE(runQtLoopUntil([&] { return a11y->has(general, AtspiState::selected); }));

    const AccessibleRef mute = found(window, "check box", "Mute All Sounds");
    EXPECT_FALSE(a11y->has(mute, AtspiState::checked));
    const AccessibleRef volume = found(window, "slider", "Volume");
    EXPECT_TRUE(a11y->has(volume, AtspiState::enabled));
    ASSERT_TRUE(a11y->doAction(mute, {"Toggle", "Press", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] { return a11y->has(mute, AtspiState::checked); }));
    EXPECT_FALSE(a11y->has(volume, AtspiState::enabled)) << "the volume row is off while muted";
    EXPECT_TRUE(runQtLoopUntil(
        [&] {
            auto d = session->defaults();
            return d && d->value("globalMute", false);
        },
        5s))
        << "saved about a second later";
    EXPECT_TRUE(
        session->waitForEntry("Mute All Sounds", [](auto& e) { return e.toggleState == 1; }));
    session->screenshot("settings-window-muted");

    // And back from the tray menu while the window is open.
    auto item = session->tray().entry("Mute All Sounds");
    ASSERT_TRUE(item);
    session->tray().click(item->id);
    EXPECT_TRUE(runQtLoopUntil([&] { return !a11y->has(mute, AtspiState::checked); }));
    EXPECT_TRUE(a11y->has(volume, AtspiState::enabled));
}

TEST_F(SettingsWindowProcessTest, TheAgentsTabTellsScreenReadersItsNewName) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    a11y->listenFor("object:property-change:accessible-name");
    runQtLoopFor(300ms);  // the app hears of the listener
    const AccessibleRef agents = found(window, "page tab", "Agents (NEW)");
    ASSERT_TRUE(a11y->doAction(agents, {"Press", "Select", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] {
        for (auto& e : a11y->events)
            if (e.path == agents.path && e.detail == "accessible-name") return true;
        return false;
    })) << "no name-change event for the tab";
    EXPECT_EQ(a11y->name(agents), "Agents");
    EXPECT_TRUE(runQtLoopUntil([&] {
        auto d = session->defaults();
        return d && d->value("agentsTabSeen", false);
    }));
}

TEST_F(SettingsWindowProcessTest, AboutOpensAsASheetAndReturnClosesIt) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    const AccessibleRef about = found(window, "link", "About Bellwick");
    ASSERT_TRUE(a11y->doAction(about, {"Press", "Click"}));
    auto sheet = a11y->waitFor("dialog", "About Bellwick");
    ASSERT_TRUE(sheet) << session->output();
    EXPECT_TRUE(a11y->has(*sheet, AtspiState::modal));

    const AccessibleRef close = found(*sheet, "push button", "Close");
    EXPECT_TRUE(a11y->has(close, AtspiState::isDefault));
    found(*sheet, "link", "Voices made with Flite, Festival and eSpeak NG");
    runQtLoopFor(300ms);
    session->screenshot("settings-window-about");
    ASSERT_TRUE(runQtLoopUntil([&] { return a11y->has(*sheet, AtspiState::showing); }));
    ASSERT_TRUE(a11y->pressKey(0xff0d));  // XK_Return
    EXPECT_TRUE(runQtLoopUntil([&] {
        for (const auto& app : a11y->applications())
            if (a11y->find(app, "dialog", "About Bellwick", 2)) return false;
        return true;
    })) << "Return closes the sheet";
}

}  // namespace
}  // namespace bellwick::test

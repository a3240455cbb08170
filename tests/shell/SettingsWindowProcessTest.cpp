/*
 * Drives the settings window of the running app over the accessibility bus and checks that the
 * widgets, the saved defaults and the tray menu agree. A test opens the window with openSettings,
 * looks widgets up by role and name with found, acts on them through a11y and reads what was saved
 * through session. The app is a process of its own, so effects are polled for with runQtLoopUntil
 * instead of being read straight after an action. openSettings and found record a failure but
 * still return an empty reference, which is why the tests assert on the window's path before they
 * go on.
 */
#include <gtest/gtest.h>

#include "SettingsWindowSession.h"
#include "support/QtLoop.h"

namespace bellwick::test {
namespace {

using namespace std::chrono_literals;

using SettingsWindowProcessTest = SettingsWindowSession;

TEST_F(SettingsWindowProcessTest, MuteFromTheWindowReachesTheFileAndTheTrayMenu) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    // The results are dropped on purpose: found itself records a failure for a tab that is not
    // there, and the loop goes on to the next name.
    for (const char* tab : {"General", "Battery", "CPU", "WiFi", "USB", "Agents (NEW)", "Sounds"})
        found(window, "page tab", tab);
    const AccessibleRef general = found(window, "page tab", "General");
    const AccessibleRef usb = found(window, "page tab", "USB");
    EXPECT_TRUE(a11y->has(general, AtspiState::selected)) << "the first tab is shown";
    EXPECT_TRUE(a11y->doAction(usb, {"Press", "Select", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] { return a11y->has(usb, AtspiState::selected); }));
    // Read without a wait: once USB reports itself selected, General must already have lost the
    // selection.
    EXPECT_FALSE(a11y->has(general, AtspiState::selected));
    // Goes back to General before the check box and the slider are looked up below.
    EXPECT_TRUE(a11y->doAction(general, {"Press", "Select", "Click"}));

    EXPECT_TRUE(runQtLoopUntil([&] { return a11y->has(general, AtspiState::selected); }));

    const AccessibleRef mute = found(window, "check box", "Mute All Sounds");
    EXPECT_FALSE(a11y->has(mute, AtspiState::checked));
    const AccessibleRef volume = found(window, "slider", "Volume");
    // The slider has to start enabled, or finding it disabled after muting would prove nothing.
    EXPECT_TRUE(a11y->has(volume, AtspiState::enabled));
    ASSERT_TRUE(a11y->doAction(mute, {"Toggle", "Press", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] { return a11y->has(mute, AtspiState::checked); }));
    EXPECT_FALSE(a11y->has(volume, AtspiState::enabled)) << "the volume row is off while muted";
    // The window changes first and the file later, so this wait gets a longer limit. A missing
    // defaults object or a missing key counts as not yet saved, and the polling goes on.
    EXPECT_TRUE(runQtLoopUntil(
        [&] {
            auto d = session->defaults();
            return d && d->value("globalMute", false);
        },
        5s))
        << "saved about a second later";
    // The tray menu is a third view of the same setting. In dbusmenu a toggle state of 1 means
    // checked.
    EXPECT_TRUE(
        session->waitForEntry("Mute All Sounds", [](auto& e) { return e.toggleState == 1; }));
    session->screenshot("settings-window-muted");

    // And back from the tray menu while the window is open.
    auto item = session->tray().entry("Mute All Sounds");
    // Fatal, because the entry's id is read through item on the next line.
    ASSERT_TRUE(item);
    session->tray().click(item->id);
    EXPECT_TRUE(runQtLoopUntil([&] { return !a11y->has(mute, AtspiState::checked); }));
    EXPECT_TRUE(a11y->has(volume, AtspiState::enabled));
}

TEST_F(SettingsWindowProcessTest, TheQuietSectionIsReadAndSwitchedOverTheAccessibilityBus) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    const AccessibleRef dnd =
        found(window, "check box", "Stay quiet when the desktop is in Do Not Disturb");
    EXPECT_TRUE(a11y->has(dnd, AtspiState::checked)) << "on from the start";
    // The first of the two exceptions is Do Not Disturb's.
    const AccessibleRef exception = found(window, "check box", "Except when an agent needs me");
    // Enabled because its rule, Do Not Disturb, is checked. Line by line below, the rule is
    // switched off and this box has to follow.
    EXPECT_TRUE(a11y->has(exception, AtspiState::enabled));
    const AccessibleRef hours = found(window, "check box", "Quiet hours");
    const AccessibleRef from = found(window, "spin box", "Quiet hours from");
    // Only its presence is checked; the enabled state is followed on the "from" box alone.
    found(window, "spin box", "Quiet hours to");
    EXPECT_FALSE(a11y->has(from, AtspiState::enabled)) << "the times are off with their rule";
    ASSERT_TRUE(a11y->doAction(hours, {"Toggle", "Press", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] { return a11y->has(from, AtspiState::enabled); }));
    const AccessibleRef front =
        found(window, "check box", "Stay quiet while the agent's terminal is in front");
    // The new state of this box is not awaited in the window; the saved quietWhileAgentInFront
    // shows below that the action took effect.
    ASSERT_TRUE(a11y->doAction(front, {"Toggle", "Press", "Click"}));
    ASSERT_TRUE(a11y->doAction(dnd, {"Toggle", "Press", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] { return !a11y->has(exception, AtspiState::enabled); }));
    EXPECT_TRUE(runQtLoopUntil(
        [&] {
            auto d = session->defaults();
            // Each fallback is the opposite of the value waited for, so a key missing from the
            // file cannot pass. Without quietInDoNotDisturb, for example, value gives true, the
            // negation gives false and the polling continues.
            return d && d->value("quietHoursEnabled", false) &&
                   d->value("quietWhileAgentInFront", false) &&
                   !d->value("quietInDoNotDisturb", true);
        },
        5s))
        << "saved about a second later";
    session->screenshot("settings-window-quiet");
}

TEST_F(SettingsWindowProcessTest, TheAgentsTabTellsScreenReadersItsNewName) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    // Listening starts before the tab is pressed, since the press is what causes the rename and an
    // event sent earlier than the subscription would be lost.
    a11y->listenFor("object:property-change:accessible-name");
    runQtLoopFor(300ms);  // the app hears of the listener
    // Found under the old name and kept. The reference's path still identifies the tab after the
    // rename, when a search for this name would no longer find it.
    const AccessibleRef agents = found(window, "page tab", "Agents (NEW)");
    ASSERT_TRUE(a11y->doAction(agents, {"Press", "Select", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] {
        // The whole list is scanned on each poll. Both path and detail must match, so a name
        // change of another object does not count.
        for (auto& e : a11y->events)
            if (e.path == agents.path && e.detail == "accessible-name") return true;
        return false;
    })) << "no name-change event for the tab";
    EXPECT_EQ(a11y->name(agents), "Agents");
    // Opening the tab is also remembered in the defaults under agentsTabSeen; false as the
    // fallback keeps a missing key from passing.
    EXPECT_TRUE(runQtLoopUntil([&] {
        auto d = session->defaults();
        return d && d->value("agentsTabSeen", false);
    }));
}

// The two switches every agent's events share, as a screen reader meets them, written through
// to the defaults file.
TEST_F(SettingsWindowProcessTest, TheAgentsTabsNoticeAndReminderSwitchesReadAndWrite) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    const AccessibleRef agents = found(window, "page tab", "Agents (NEW)");
    // The tab is opened first, as the two switches looked up next belong to it.
    ASSERT_TRUE(a11y->doAction(agents, {"Press", "Select", "Click"}));
    const AccessibleRef notices = found(window, "check box", "Show a notification");
    const AccessibleRef reminders =
        found(window, "check box", "Remind me when an agent has waited a minute");
    EXPECT_FALSE(a11y->has(notices, AtspiState::checked)) << "off by default";
    EXPECT_TRUE(a11y->has(reminders, AtspiState::checked)) << "on by default";
    EXPECT_FALSE(a11y->description(reminders).isEmpty()) << "its explaining line";
    // The switches start in opposite states, so one action on each checks both directions: notices
    // goes from off to on, reminders from on to off.
    ASSERT_TRUE(a11y->doAction(notices, {"Toggle", "Press", "Click"}));
    ASSERT_TRUE(a11y->doAction(reminders, {"Toggle", "Press", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] { return a11y->has(notices, AtspiState::checked); }));
    EXPECT_TRUE(runQtLoopUntil([&] { return !a11y->has(reminders, AtspiState::checked); }));
    // The fallbacks again oppose the expected values: a missing showAgentNotifications reads as
    // false and a missing remindWhenAgentWaits as true, and either one keeps the wait going.
    EXPECT_TRUE(runQtLoopUntil(
        [&] {
            auto d = session->defaults();
            return d && d->value("showAgentNotifications", false) &&
                   !d->value("remindWhenAgentWaits", true);
        },
        5s));
}

TEST_F(SettingsWindowProcessTest, AboutOpensAsASheetAndReturnClosesIt) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    const AccessibleRef about = found(window, "link", "About Bellwick");
    ASSERT_TRUE(a11y->doAction(about, {"Press", "Click"}));
    auto sheet = a11y->waitFor("dialog", "About Bellwick");
    // Fatal, since sheet is dereferenced from here on; the app's output is added to the message.
    ASSERT_TRUE(sheet) << session->output();
    EXPECT_TRUE(a11y->has(*sheet, AtspiState::modal));

    const AccessibleRef close = found(*sheet, "push button", "Close");
    // Being the default button is what lets Return press Close at the end of the test.
    EXPECT_TRUE(a11y->has(close, AtspiState::isDefault));
    found(*sheet, "link", "Voices made with Flite, Festival and eSpeak NG");
    runQtLoopFor(300ms);
    session->screenshot("settings-window-about");
    // pressKey names no target widget, so the sheet must be showing before the key is sent.
    ASSERT_TRUE(runQtLoopUntil([&] { return a11y->has(*sheet, AtspiState::showing); }));
    ASSERT_TRUE(a11y->pressKey(0xff0d));  // XK_Return
    // Waits for an absence: the condition holds once no application on the bus has the dialog
    // within two levels. It calls find and not found, because found would record a failure as soon
    // as the sheet was gone.
    EXPECT_TRUE(runQtLoopUntil([&] {
        for (const auto& app : a11y->applications())
            if (a11y->find(app, "dialog", "About Bellwick", 2)) return false;
        return true;
    })) << "Return closes the sheet";
}

}  // namespace
}  // namespace bellwick::test

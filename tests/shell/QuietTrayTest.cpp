/*
 * Drives the tray's timed mute item and tooltip on a fake clock and checks that text, check mark
 * and tooltip agree after each step. The item and tooltip reads go through tray(), which first
 * reports a tray host to the controller if that is still pending. Tests move time with
 * queue.advance() or change the store and Do Not Disturb, then read the texts again without
 * opening the menu.
 */
#include "ShellFixture.h"
#include "shell/TrayController.h"

namespace bellwick::test {
namespace {

using namespace std::chrono_literals;

// "Mute for 1 Hour" and the tooltip, on the fake wall clock that starts at 14:05.
class QuietTrayTest : public ShellFixture {
  protected:
    TrayController& tray() {
        auto& c = controller();
        // std::exchange empties trayHostReady before the callback runs, so one callback is never
        // run twice, however often tray() is called.
        if (trayHostReady) std::exchange(trayHostReady, {})(TrayHost::statusNotifier);
        return c;
    }
    QString itemText() { return tray().timedMuteMenuItem()->text(); }
    bool itemChecked() { return tray().timedMuteMenuItem()->isChecked(); }
    QString toolTip() { return tray().trayItem()->toolTip(); }
};

TEST_F(QuietTrayTest, MuteForAnHourShowsItsEndUntilItEndsOrIsChosenAgain) {
    EXPECT_EQ(itemText(), "Mute for 1 Hour");
    EXPECT_FALSE(itemChecked());
    EXPECT_EQ(toolTip(), "Bellwick");

    tray().timedMuteMenuItem()->trigger();
    EXPECT_EQ(itemText(), "Muted until 15:05");
    EXPECT_TRUE(itemChecked());
    EXPECT_EQ(toolTip(), "Quiet: muted until 15:05");
    EXPECT_FALSE(store().globalMute()) << "Mute All Sounds stays as it was";
    EXPECT_FALSE(tray().muteMenuItem()->isChecked());

    // Choosing the checked item again cancels the mute instead of adding another hour.
    tray().timedMuteMenuItem()->trigger();
    EXPECT_EQ(itemText(), "Mute for 1 Hour");
    EXPECT_FALSE(itemChecked());
    EXPECT_EQ(toolTip(), "Bellwick");

    tray().timedMuteMenuItem()->trigger();
    // The clock still stood at 14:05, so this lands exactly on 15:05, and the end itself already
    // counts as unmuted.
    queue.advance(1h);
    EXPECT_EQ(itemText(), "Mute for 1 Hour") << "the menu follows without being opened";
    EXPECT_FALSE(itemChecked());
    EXPECT_EQ(toolTip(), "Bellwick");
}

TEST_F(QuietTrayTest, ARestartInTheMiddleShowsTheSameEnd) {
    tray().timedMuteMenuItem()->trigger();
    queue.advance(25min);
    application().shutDown();
    restart();
    // The clock is now at 14:35; an hour counted afresh from the restart at 14:30 would read
    // 15:30.
    queue.advance(5min);
    EXPECT_EQ(itemText(), "Muted until 15:05");
    EXPECT_TRUE(itemChecked());
    queue.advance(30min);
    EXPECT_FALSE(itemChecked());
}

TEST_F(QuietTrayTest, TheTooltipSaysWhyBellwickIsQuiet) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* tip;
    };
    const Case cases[] = {
        {"Do Not Disturb", [&] { doNotDisturb.set(DoNotDisturbState::on); },
         "Quiet: Do Not Disturb"},
        {"quiet hours",
         [&] {
             // Minutes since midnight: 840 to 900, with the clock at 845.
             store().quietHoursFrom = 14 * 60.0;
             store().quietHoursTo = 15 * 60.0;
             store().quietHoursEnabled = true;
         },
         "Quiet: quiet hours until 15:00"},
        {"Mute All Sounds", [&] { tray().muteMenuItem()->trigger(); }, "Quiet: muted"},
        {"Do Not Disturb, not honoured",
         [&] {
             store().quietInDoNotDisturb = false;
             doNotDisturb.set(DoNotDisturbState::on);
         },
         "Bellwick"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one fixture, so whatever the previous one switched on has to be undone
        // first.
        store().resetToDefaults();
        doNotDisturb.set(DoNotDisturbState::off);
        ASSERT_EQ(toolTip(), "Bellwick");
        c.arrange();
        EXPECT_EQ(toolTip(), c.tip);
    }
}

}  // namespace
}  // namespace bellwick::test

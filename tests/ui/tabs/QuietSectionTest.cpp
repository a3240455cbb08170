/*
 * Checks the quiet settings section, reached through the general tab of a real settings view,
 * against the store and the saved file. Each toggle is tried in both directions, by click and by
 * assignment, and the dependent controls must be enabled just while their rule is on. Quiet hours
 * are stored as minutes since midnight and shown as clock times, so the tests convert between the
 * two. open() has to come first in each test, since it creates everything the rest uses.
 */
#include "ui/tabs/QuietSection.h"

#include <QTest>
#include <nlohmann/json.hpp>

#include "ui/SettingsView.h"
#include "ui/UiFixture.h"
#include "ui/tabs/GeneralTab.h"

namespace bellwick::test {
namespace {

class QuietSectionTest : public UiFixture {
  protected:
    void open() {
        build();
        view = std::make_unique<SettingsView>(services());
        view->resize(600, 500);
        view->show();
        auto* general = view->tab<GeneralTab>(SettingsView::generalTab);
        ASSERT_TRUE(general);
        quiet = &general->quietSection();
    }
    nlohmann::json stored() { return nlohmann::json::parse(storedText()); }

    std::unique_ptr<SettingsView> view;
    // Borrowed from the view, which must outlive its use.
    QuietSection* quiet = nullptr;
};

TEST_F(QuietSectionTest, EachToggleWritesItsSettingAndTheExceptionsFollowTheirRule) {
    open();
    struct Case {
        // References, so a click or assignment through a case acts on the live box and setting.
        QCheckBox& box;
        Setting<bool>& setting;
        const char* key;
        bool byDefault;
    };
    const Case cases[] = {
        {quiet->doNotDisturbToggle(), store->quietInDoNotDisturb, "quietInDoNotDisturb", true},
        {quiet->doNotDisturbException(), store->doNotDisturbExceptNeedsYou,
         "doNotDisturbExceptNeedsYou", false},
        {quiet->quietHoursToggle(), store->quietHoursEnabled, "quietHoursEnabled", false},
        {quiet->agentInFrontToggle(), store->quietWhileAgentInFront, "quietWhileAgentInFront",
         false},
    };
    store->quietHoursEnabled = true;  // its exception is reachable
    // The quiet hours case is left out because it was just switched on, away from its default; it
    // gets its click near the end.
    for (const Case& c : {cases[0], cases[1], cases[3]}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.box.isChecked(), c.byDefault);
        c.box.click();
        EXPECT_EQ(c.setting.get(), !c.byDefault);
        letSave();
        EXPECT_EQ(stored()[c.key], !c.byDefault);
        // Also prepares the next case: putting Do Not Disturb back on enables its exception, which
        // would otherwise ignore the click.
        c.setting = c.byDefault;  // from elsewhere: the box follows
        EXPECT_EQ(c.box.isChecked(), c.byDefault);
    }
    quiet->quietHoursException().click();
    EXPECT_TRUE(store->quietHoursExceptNeedsYou());

    // An exception and the times are for their rule only.
    store->quietInDoNotDisturb = false;
    EXPECT_FALSE(quiet->doNotDisturbException().isEnabled());
    store->quietHoursEnabled = false;
    EXPECT_FALSE(quiet->quietHoursException().isEnabled());
    EXPECT_FALSE(quiet->quietHoursFrom().isEnabled());
    EXPECT_FALSE(quiet->quietHoursTo().isEnabled());
    // Now the rule is switched on by the box, not by the store, and has to free the same controls.
    cases[2].box.click();
    EXPECT_TRUE(quiet->quietHoursFrom().isEnabled());
    EXPECT_TRUE(quiet->quietHoursException().isEnabled());
}

TEST_F(QuietSectionTest, QuietHoursAreSetInMinutesFromTheKeyboard) {
    open();
    EXPECT_EQ(quiet->quietHoursFrom().time(), QTime(22, 0));
    EXPECT_EQ(quiet->quietHoursTo().time(), QTime(7, 0));
    EXPECT_EQ(quiet->quietHoursFrom().displayFormat(), "HH:mm") << "no seconds, in the C locale";
    store->quietHoursEnabled = true;
    QTimeEdit& from = quiet->quietHoursFrom();
    from.setFocus();
    // The arrow keys step the current section, so without this the Up key might change the
    // minutes.
    from.setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(&from, Qt::Key_Up);
    // 22:00 plus one hour is 23 times 60, 1380 minutes; the next step wraps to 0, not to 1440.
    EXPECT_EQ(store->quietHoursFrom(), 23 * 60.0);
    QTest::keyClick(&from, Qt::Key_Up);
    EXPECT_EQ(store->quietHoursFrom(), 0.0) << "round past midnight";
    quiet->quietHoursTo().setTime(QTime(6, 30));
    EXPECT_EQ(store->quietHoursTo(), 6 * 60.0 + 30);
    letSave();
    // 6:30 is 6 times 60 plus 30, 390 in the file.
    EXPECT_EQ(stored()["quietHoursTo"], 390.0);

    store->quietHoursFrom = 13 * 60.0 + 15;  // from elsewhere
    EXPECT_EQ(from.time(), QTime(13, 15));
    // Wrapped into the day: -30 plus 1440 is 1410 minutes, which is 23:30.
    store->quietHoursFrom = -30.0;  // a stored value out of the day
    EXPECT_EQ(from.time(), QTime(23, 30));
}

TEST_F(QuietSectionTest, TheResetPutsTheQuietSettingsBack) {
    open();
    // Four values away from their defaults, so each check after the reset sees a real change in
    // the widgets.
    store->quietInDoNotDisturb = false;
    store->quietHoursEnabled = true;
    store->quietHoursFrom = 60.0;
    store->quietWhileAgentInFront = true;
    store->resetToDefaults();
    EXPECT_TRUE(quiet->doNotDisturbToggle().isChecked());
    EXPECT_FALSE(quiet->quietHoursToggle().isChecked());
    EXPECT_EQ(quiet->quietHoursFrom().time(), QTime(22, 0));
    EXPECT_FALSE(quiet->agentInFrontToggle().isChecked());
    EXPECT_EQ(quiet->box().accessibleName(), "Quiet");
    EXPECT_EQ(quiet->quietHoursFrom().accessibleName(), "Quiet hours from");
    EXPECT_EQ(quiet->doNotDisturbException().accessibleName(), "Except when an agent needs me");
}

}  // namespace
}  // namespace bellwick::test

/*
 * Tests the settings window as a user meets it: its tabs, the note above them, the mark on a new
 * tab, the layout at many widths and fonts, and the keyboard. Each test calls build() for the
 * services, may change the store or the application's font and style, and then open() to show a
 * window made under those settings. Layout checks first let Qt process its events, since geometry
 * is stale until then. Font and style belong to the whole application, so the tests that change
 * them put them back at the end.
 */
#include "ui/SettingsView.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "UiFixture.h"
#include "settings/TriggerTable.h"
#include "ui/controls/ContrastStyle.h"
#include "ui/controls/FittingTabs.h"
#include "ui/controls/LinkButton.h"
#include "ui/tabs/GeneralTab.h"
#include "ui/tabs/QuietSection.h"

namespace bellwick::test {
namespace {

class SettingsViewTest : public UiFixture {
  protected:
    // May be called repeatedly in one test: each call makes a new window and then destroys the
    // earlier one, so references taken from the old view end here.
    void open() {
        view = std::make_unique<SettingsView>(services());
        view->resize(600, 500);
        view->show();
    }
    // Another launch of the app on the same HOME.
    void restart() {
        // Taken down from the user to the used: the window goes before the services it was built
        // over, and those before the store and defaults. build() then has to load what was saved,
        // which is what a restart should prove.
        view.reset();
        ui.reset();
        store.reset();
        defaults.reset();
        build();
        open();
    }
    QStringList labels() {
        QStringList out;
        for (int i = 0; i < view->tabs().count(); ++i) out << view->tabs().tabText(i);
        return out;
    }
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, SevenTabsInOrderWithSymbolsTheFirstShown) {
    build();
    open();
    EXPECT_EQ(labels(),
              (QStringList{"General", "Battery", "CPU", "WiFi", "USB", "Agents (NEW)", "Sounds"}));
    // The icons are checked by index, so a failure prints the position of the tab that has none.
    for (int i = 0; i < view->tabs().count(); ++i)
        EXPECT_FALSE(view->tabs().tabIcon(i).isNull()) << i;
    EXPECT_EQ(view->tabs().currentIndex(), 0);
    EXPECT_TRUE(view->tab<GeneralTab>(0)->isVisible());
    EXPECT_EQ(view->minimumSize(), QSize(550, 400));
}

TEST_F(SettingsViewTest, ANoteShowsAboveTheTabsOnceWithTheLatestText) {
    build();
    open();
    EXPECT_EQ(view->note(), nullptr) << "no room taken without one";
    view->showNote(QStringLiteral("first"));
    view->showNote(QStringLiteral("second"));
    // Counting by object name shows that the second call reused or replaced the first label
    // instead of stacking another one.
    EXPECT_EQ(view->findChildren<QLabel*>(QStringLiteral("noTrayNote")).size(), 1);
    ASSERT_NE(view->note(), nullptr);
    EXPECT_EQ(view->note()->text(), "second");
    EXPECT_TRUE(view->note()->isVisible());
    // The layout has to make room for the note before the two positions can be compared.
    QApplication::processEvents();
    EXPECT_LT(view->note()->geometry().bottom(), view->tabs().geometry().top());
}

TEST_F(SettingsViewTest, AgentsIsNewUntilShownOnceAlsoAfterARestart) {
    build();
    open();
    EXPECT_EQ(view->tabs().tabText(SettingsView::agentsTab), "Agents (NEW)");
    // Tab 2 is CPU: looking at some other tab must not clear the mark, and neither must the
    // restart that follows.
    view->tabs().setCurrentIndex(2);
    EXPECT_EQ(view->tabs().tabText(SettingsView::agentsTab), "Agents (NEW)");
    restart();
    EXPECT_EQ(view->tabs().tabText(SettingsView::agentsTab), "Agents (NEW)");

    view->tabs().setCurrentIndex(SettingsView::agentsTab);
    EXPECT_EQ(view->tabs().tabText(SettingsView::agentsTab), "Agents") << "renamed at once";
    // The label changes at once, but the stored flag is checked after a pass of the event loop,
    // once the tab has had a chance to appear.
    QApplication::processEvents();
    EXPECT_NE(storedText().find("\"agentsTabSeen\": true"), std::string::npos)
        << "persisted once the tab is on screen, without waiting for a save: " << storedText();
    restart();
    EXPECT_EQ(view->tabs().tabText(SettingsView::agentsTab), "Agents");
    EXPECT_EQ(view->tabs().currentIndex(), 0) << "a new window starts on the first tab";
}

TEST_F(SettingsViewTest, TheUsersChoiceOfTabStaysWhileTheWindowLives) {
    build();
    open();
    view->tabs().setCurrentIndex(3);
    // Hiding and showing keeps the same view object, unlike restart(), which begins again on tab
    // 0.
    view->hide();
    view->show();
    EXPECT_EQ(view->tabs().currentIndex(), 3);
}

// Every tab whole and its label unshortened: no tab pushed out of sight behind scroll arrows.
void expectEveryTabReadable(QTabWidget& tabs, const std::string& context) {
    QTabBar* bar = tabs.tabBar();
    // A QTabBar's scroll arrows are QToolButton children that exist even while unused, so their
    // visibility is what counts.
    for (auto* arrow : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible()) << context << ": scroll arrows shown";
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < tabs.count(); ++i) {
        const QRect rect = bar->tabRect(i);
        EXPECT_TRUE(bar->rect().contains(rect)) << context << ": tab " << i << " cut";
        // A necessary condition only: the text has to fit the tab's full width, with the style's
        // padding not taken into account.
        EXPECT_LE(metrics.horizontalAdvance(tabs.tabText(i)), rect.width())
            << context << ": " << tabs.tabText(i).toStdString() << " shortened";
        // The bar may be wider than the tab widget around it, so lying inside the bar does not yet
        // prove that a tab is in view.
        EXPECT_LE(bar->mapTo(&tabs, rect.topRight()).x(), tabs.width()) << context;
    }
}

TEST_F(SettingsViewTest, EveryTabStaysReadableFromTheNarrowestWindowAndWithLargerFonts) {
    build();
    const QFont original = QApplication::font();
    for (int points : {9, 10, 11, 12}) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        // Opened after the font is set, so that the window is built and measured with it.
        open();
        for (int width : {550, 560, 582, 600, 640, 700, 800, 1000}) {
            view->resize(width, 500);
            QApplication::processEvents();
            expectEveryTabReadable(view->tabs(), "DejaVu Sans " + std::to_string(points) +
                                                     " pt at " + std::to_string(width) + " px");
        }
        // At 1000 pixels there is room to spare, so any tightening done for the narrow widths must
        // have been undone.
        auto& tabs = static_cast<FittingTabs&>(view->tabs());
        view->resize(1000, 500);
        QApplication::processEvents();
        EXPECT_EQ(tabs.compaction(), 0) << "wide windows keep the natural spacing";
    }
    // A huge font: labels shorten or arrows appear, but every tab can still be chosen.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
    open();
    view->resize(550, 500);
    QApplication::processEvents();
    QTabBar* bar = view->tabs().tabBar();
    bool arrows = false;
    for (auto* arrow : bar->findChildren<QToolButton*>()) arrows |= arrow->isVisible();
    int shown = 0;
    // Each contained tab adds 1. With seven tabs the test passes at shown == 7, or with fewer if
    // an arrow is visible to reach the others.
    for (int i = 0; i < bar->count(); ++i) shown += bar->rect().contains(bar->tabRect(i));
    EXPECT_TRUE(arrows || shown == bar->count());
    QApplication::setFont(original);
}

// Whole labels as drawn, under the styles of the desktops: Fusion, Adwaita and qt6ct's, each
// under the application's own style as it runs (and, in the run under qt6ct's platform theme,
// the style that theme names). A style lays labels out by its own padding when it sits under
// other proxies; the tabs measure where it puts them.
TEST_F(SettingsViewTest, TabLabelsAreDrawnWholeUnderEveryStyleFrom550To1000Pixels) {
    build();
    QStyle* original = QApplication::style();
    // Only the name can be kept for later: setStyle takes ownership and deletes the style it
    // replaces.
    const QString originalName = original->name();
    const QFont originalFont = QApplication::font();
    QStringList styles{QStringLiteral("Fusion"), QStringLiteral("Adwaita"),
                       QStringLiteral("qt6ct-style")};
    // The style the run started with is tested first unless it is already listed. The comparison
    // ignores case because style names are not case-sensitive, so "fusion" does not run twice.
    if (!styles.contains(originalName, Qt::CaseInsensitive)) styles.prepend(originalName);
    for (const QString& name : styles) {
        QStyle* style = QStyleFactory::create(name);
        ASSERT_TRUE(style) << name.toStdString() << " is installed with the suite";
        QApplication::setStyle(style);
        // setStyle has just replaced the whole application style, so this is installed anew for
        // each one.
        ContrastStyle::install();
        for (int points : {9, 10, 11}) {
            QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
            open();
            auto& tabs = static_cast<FittingTabs&>(view->tabs());
            // Ten widths, 550 to 1000 in steps of 50, at three font sizes: 30 layouts for each
            // style.
            for (int width = 550; width <= 1000; width += 50) {
                view->resize(width, 500);
                QApplication::processEvents();
                const std::string context = name.toStdString() + ", DejaVu Sans " +
                                            std::to_string(points) + " pt at " +
                                            std::to_string(width) + " px";
                expectEveryTabReadable(tabs, context);
                // Compares the text as the style would draw it with the full label, which catches
                // an elided label that the width check above lets through.
                for (int i = 0; i < tabs.count(); ++i)
                    EXPECT_EQ(tabs.drawnLabel(i).toStdString(), tabs.tabText(i).toStdString())
                        << context;
            }
        }
    }
    QApplication::setFont(originalFont);
    // A fresh instance made from the saved name, as the first one is gone by now.
    QApplication::setStyle(QStyleFactory::create(originalName));
}

// Every page fits the window's width, from the narrowest window on and at larger fonts: a row
// with a single-sound picker (its label, the pop-up, "Add", the preview) shrinks its pop-up
// rather than push the page into scrolling sideways, also one nested in a battery threshold.
TEST_F(SettingsViewTest, NoPageScrollsSidewaysFromTheNarrowestWindowAndWithLargerFonts) {
    build();
    // row.mode is a pointer to a member of the store, so this one line sets every trigger's own
    // setting to single.
    for (const TriggerRow& row : triggerTable()) (*store).*row.mode = SoundSelectionMode::single;
    // The records are edited in a copy and assigned back as a whole, so the change goes through
    // the setting itself.
    auto thresholds = store->batteryThresholds.get();
    for (auto& record : thresholds) record.customSoundMode = SoundSelectionMode::single;
    store->batteryThresholds = thresholds;
    store->claudeAgentEnabled = true;
    const QFont original = QApplication::font();
    for (int points : {9, 10, 11, 12}) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        open();
        for (int width : {550, 600}) {
            view->resize(width, 500);
            for (int i = 0; i < view->tabs().count(); ++i) {
                // A page is measured while it is the current tab, because Qt does not keep hidden
                // pages laid out at the new width.
                view->tabs().setCurrentIndex(i);
                QApplication::processEvents();
                QWidget* tab = view->tabs().widget(i);
                const std::string context = view->tabs().tabText(i).toStdString() +
                                            ", DejaVu Sans " + std::to_string(points) + " pt at " +
                                            std::to_string(width) + " px";
                // Direct children only, so that a scroll area nested deeper in the tab is not
                // mistaken for the page. A tab that is itself a scroll area takes precedence on
                // the next line.
                auto* page = tab->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
                if (auto* itself = qobject_cast<QScrollArea*>(tab)) page = itself;
                if (!page) {  // the Sounds tab: its list scrolls, the tab does not
                    // With no scroll bar to ask, the tab's smallest useful width is compared with
                    // the width it got.
                    EXPECT_LE(tab->minimumSizeHint().width(), tab->width()) << context;
                    continue;
                }
                // A maximum of 0 means the content is no wider than the viewport, leaving nothing
                // to scroll to.
                EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0)
                    << context << ": the page is " << page->widget()->minimumSizeHint().width()
                    << " px wide in " << page->viewport()->width();
            }
        }
    }
    QApplication::setFont(original);
}

TEST_F(SettingsViewTest, TheGeneralTabScrollsInsteadOfBeingCutInTheSmallestWindow) {
    build();
    open();
    // This is the window's minimum size, checked in the first test, and so the hardest case for
    // the height.
    view->resize(550, 400);
    QApplication::processEvents();
    auto* page = view->tab<GeneralTab>(0);
    EXPECT_GT(page->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(page->verticalScrollBar()->isVisible());
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // Mapped into the viewport's coordinates, where the scroll offset is already included; the
    // whole rectangle must lie inside, not just its top.
    const QRect footer(page->requestsLink().mapTo(page->viewport(), QPoint(0, 0)),
                       page->requestsLink().size());
    EXPECT_TRUE(page->viewport()->rect().contains(footer)) << "the last row can be reached";
}

TEST_F(SettingsViewTest, TabsSwitchFromTheKeyboardAndTabReachesEveryControl) {
    build();
    open();
    // Qt gives keyboard focus to widgets of the active window only, so the wait must succeed
    // before any key is sent.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* general = view->tab<GeneralTab>(0);
    general->muteToggle().setFocus();
    // The key goes to a control inside the page, to show that switching tabs works from there and
    // not just from the tab bar.
    QTest::keyClick(&general->muteToggle(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(view->tabs().currentIndex(), 1);
    // Switching tabs hides the control that had the focus, and there may be no focus widget
    // afterwards; the window then takes the key. It is looked up again before every key for the
    // same reason.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
    QTest::keyClick(focus, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(view->tabs().currentIndex(), 2);
    focus = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
    // Two steps back, from tab 2 over tab 1 to tab 0, which the walk below needs.
    QTest::keyClick(focus, Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(),
                    Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(view->tabs().currentIndex(), 0);

    // From the tab bar, Tab walks the General tab top to bottom and comes back round.
    view->tabs().tabBar()->setFocus();
    // Quiet hours' times and exception are off with them, and left out.
    QuietSection& quiet = general->quietSection();
    // The order here is the expected order of focus, not just the set of controls: a swapped pair
    // fails the comparison.
    std::vector<QWidget*> expected{
        &general->muteToggle(),      &general->volumeSlider(),       &general->cooldownSlider(),
        &quiet.doNotDisturbToggle(), &quiet.doNotDisturbException(), &quiet.quietHoursToggle(),
        &quiet.agentInFrontToggle(), &general->taskbarToggle(),      &general->loginToggle(),
        &general->resetButton(),     &general->aboutLink(),          &general->requestsLink()};
    std::vector<QWidget*> reached;
    // Each key is sent to whatever has the focus now, so the walk follows the real chain; twelve
    // presses should reach the twelve controls.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(reached, expected);

    // The thirteenth press closes the round: it must lead back to the tab bar, with no further
    // stop in between.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->tabs().tabBar());
}

}  // namespace
}  // namespace bellwick::test

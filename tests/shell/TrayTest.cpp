#include <QApplication>
#include <QTabWidget>
#include <algorithm>

#include "ShellFixture.h"
#include "qt/Symbols.h"
#include "shell/TrayIcon.h"
#include "ui/SettingsView.h"

namespace bellwick::test {
namespace {

class TrayTest : public ShellFixture {};

// Checks the actions directly, including the tags, which a panel never sees. Other tests here
// reach entries by position, such as 11 for the update check and 12 for quitting, so a change of
// order affects them too.
TEST_F(TrayTest, MenuHasTheThirteenItemsInOrder) {
    struct Row {
        const char* title;  // nullptr: separator
        bool enabled;
        bool checkable;
        // What toggleMonitor() takes, 1 to 4. With 0 the action's data isn't compared.
        int tag;
        const char* shortcut;
    };
    const Row rows[] = {
        {"Bellwick", false, false, 0, ""},
        {"Mute All Sounds", true, true, 0, ""},
        {"Mute for 1 Hour", true, true, 0, ""},
        {nullptr, true, false, 0, ""},
        {"Battery", true, true, 1, ""},
        {"CPU", true, true, 2, ""},
        {"WiFi", true, true, 3, ""},
        {"USB", true, true, 4, ""},
        {"Agents", true, true, 0, ""},
        {nullptr, true, false, 0, ""},
        {"Settings...", true, false, 0, "Ctrl+,"},
        {"Check for Updates\u2026", true, false, 0, ""},
        {"Quit Bellwick", true, false, 0, "Ctrl+Q"},
    };
    const auto actions = controller().menu().actions();
    // The loop indexes up to 12, so a shorter menu has to end the test here.
    ASSERT_EQ(actions.size(), 13);
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        QAction* a = actions[i];
        EXPECT_EQ(a->isSeparator(), row.title == nullptr);
        if (row.title) {
            EXPECT_EQ(a->text().toStdString(), row.title);
        }
        // Separators go through these checks as well, which is why their rows say enabled and not
        // checkable.
        EXPECT_EQ(a->isEnabled(), row.enabled);
        EXPECT_EQ(a->isCheckable(), row.checkable);
        if (row.tag) {
            EXPECT_EQ(a->data().toInt(), row.tag);
        }
        // toString() gives the portable form by default, so "Ctrl+Q" doesn't depend on the
        // language or the desktop. An action without a shortcut gives an empty string.
        EXPECT_EQ(a->shortcut().toString().toStdString(), row.shortcut);
    }
    // Defaults: sounds on, all four groups on, the agent off.
    EXPECT_FALSE(actions[1]->isChecked());
    EXPECT_FALSE(actions[2]->isChecked());
    EXPECT_EQ(controller().muteSymbol(), "speaker.wave.2.fill");
    for (int i : {4, 5, 6, 7}) EXPECT_TRUE(actions[i]->isChecked());
    EXPECT_FALSE(actions[8]->isChecked());
}

// Runs every monitor through off and on again and looks at the store, the check mark and the saved
// value each time.
TEST_F(TrayTest, MonitorItemsFlipTheirSwitchByTagAndSaveOneSecondLater) {
    struct Case {
        int tag;
        // A pointer to the member, so that one loop can read a different setting of the same store
        // for each case.
        Setting<bool> SettingsStore::*flag;
        const char* key;
    };
    const Case cases[] = {{1, &SettingsStore::batteryEnabled, "batteryEnabled"},
                          {2, &SettingsStore::cpuEnabled, "cpuEnabled"},
                          {3, &SettingsStore::wifiEnabled, "wifiEnabled"},
                          {4, &SettingsStore::usbEnabled, "usbEnabled"}};
    auto& c = controller();
    QAction* items[] = {c.batteryMenuItem(), c.cpuMenuItem(), c.wifiMenuItem(), c.usbMenuItem()};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.key);
        // Tags start at 1 and the array at 0, so tag 3 picks items[2], the WiFi item.
        QAction* item = items[tc.tag - 1];
        item->trigger();
        EXPECT_FALSE((store().*tc.flag).get());
        EXPECT_FALSE(item->isChecked());
        // Looks just before and just after the save is due: at 0.9 s the new value must not be
        // stored yet, and the next 0.1 s completes the second.
        queue.advanceSeconds(0.9);
        EXPECT_NE(defaults.get<bool>(tc.key), false);
        queue.advanceSeconds(0.1);
        EXPECT_EQ(defaults.get<bool>(tc.key), false);
        // Switching back on saves a second time and leaves the default state behind.
        item->trigger();
        EXPECT_TRUE((store().*tc.flag).get());
        EXPECT_TRUE(item->isChecked());
        queue.advanceSeconds(1.0);
        EXPECT_EQ(defaults.get<bool>(tc.key), true);
    }
    // The tags just outside 1 to 4, and a negative one. Two seconds are more than the save delay,
    // so a change made by mistake would show up in the count of updates.
    const int writes = defaults.updates;
    for (int tag : {0, 5, -1}) c.toggleMonitor(tag);
    queue.advanceSeconds(2);
    EXPECT_EQ(defaults.updates, writes) << "an unknown tag does nothing at all";
}

// Goes there and back, since the check mark and the symbol both have to return with the flag.
TEST_F(TrayTest, MuteSwapsImageAndCheckMark) {
    auto& c = controller();
    c.muteMenuItem()->trigger();
    EXPECT_TRUE(store().globalMute.get());
    EXPECT_TRUE(c.muteMenuItem()->isChecked());
    EXPECT_EQ(c.muteSymbol(), "speaker.slash.fill");
    c.muteMenuItem()->trigger();
    EXPECT_FALSE(store().globalMute.get());
    EXPECT_FALSE(c.muteMenuItem()->isChecked());
    EXPECT_EQ(c.muteSymbol(), "speaker.wave.2.fill");
}

TEST_F(TrayTest, AgentsItemSwitchesTheClaudeHooks) {
    auto& c = controller();
    // Drops the steps recorded so far, so that the comparison sees this click alone. With no agent
    // on and none remembered, the click installs Claude's hooks.
    journal.clear();
    c.agentsMenuItem()->trigger();
    EXPECT_EQ(journal, (std::vector<std::string>{"claude install"}));
    EXPECT_TRUE(store().claudeAgentEnabled.get());
    EXPECT_TRUE(c.agentsMenuItem()->isChecked());

    const HookError readOnly =
        PlatformError{std::make_error_code(std::errc::read_only_file_system), "/h/.claude"};
    // The key is the same text the journal records, agent name and step, so only Claude's removal
    // fails and its installation would still work.
    failures.insert({"claude uninstall", readOnly});
    c.agentsMenuItem()->trigger();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Couldn't update Claude settings");
    EXPECT_EQ(alerts.shown[0].informativeText, readOnly.description());
    EXPECT_TRUE(store().claudeAgentEnabled.get()) << "the flag keeps its value";
    EXPECT_TRUE(c.agentsMenuItem()->isChecked());

    // The same click now succeeds, so the flag that survived the failure goes off.
    failures.clear();
    c.agentsMenuItem()->trigger();
    EXPECT_FALSE(store().claudeAgentEnabled.get());

    // The opposite direction: an installation that fails must leave the flag off. The second alert
    // is counted on top of the first, as the list isn't cleared in between.
    failures.insert({"claude install", MissingHookTool{}});
    c.agentsMenuItem()->trigger();
    EXPECT_EQ(alerts.shown.size(), 2u);
    EXPECT_FALSE(store().claudeAgentEnabled.get());
    EXPECT_FALSE(c.agentsMenuItem()->isChecked()) << "the check mark stays off";
}

// Calls openSettings() twice before the queue runs, so that both requests are pending together and
// still lead to one window.
TEST_F(TrayTest, SettingsWindowIsCreatedOnceAndKept) {
    auto& c = controller();
    c.openSettings();
    c.openSettings();
    EXPECT_EQ(c.settingsWindow(), nullptr) << "queued behind the current action";
    queue.runPending();
    QWidget* window = c.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Bellwick Settings");
    EXPECT_EQ(window->size(), QSize(600, 500));
    auto* view = window->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    view->tabs().setCurrentIndex(3);
    // Closing must only hide the window. The pointers to it and to its view are used again below,
    // so a window deleted on close would break the test and lose the chosen tab.
    window->close();
    EXPECT_FALSE(window->isVisible());

    // Opens it by the other route, a posted notification, which also waits for the queue to run.
    notifications->post(AppNotifications::openSettings);
    queue.runPending();
    EXPECT_EQ(c.settingsWindow(), window) << "the same window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->tabs().currentIndex(), 3) << "with the tab it was left on";
    EXPECT_EQ(QApplication::topLevelWidgets().count(window), 1);
}

TEST_F(TrayTest, MenuFollowsChangesMadeElsewhereWhenItOpens) {
    auto& c = controller();
    store().usbEnabled = false;
    store().globalMute = true;
    // The menu is never popped up here, so the signal is sent by hand. It is the point at which
    // the check marks and the mute symbol have to catch up with the store.
    emit c.menu().aboutToShow();
    EXPECT_FALSE(c.usbMenuItem()->isChecked());
    EXPECT_TRUE(c.muteMenuItem()->isChecked());
    EXPECT_EQ(c.muteSymbol(), "speaker.slash.fill");
}

TEST_F(TrayTest, CheckForUpdatesNamesTheRunningVersionAndThePackage) {
    // Position 11 is the update entry, counted with the separators.
    controller().menu().actions()[11]->trigger();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Bellwick " BELLWICK_VERSION " is running");
    EXPECT_NE(alerts.shown[0].informativeText.find("package"), std::string::npos);
}

TEST_F(TrayTest, QuitAsksTheApplicationToTerminate) {
    // The fixture counts the request, so the test process itself keeps running.
    controller().menu().actions()[12]->trigger();
    EXPECT_EQ(quitRequests, 1);
}

// The journal entries of one step for some agents, in the agent table's order.
std::vector<std::string> steps(const std::vector<std::string>& agents, const char* step) {
    // Walks the table and not the argument, so the result has the table's order however the names
    // were given. For "gemini" and "install" it is the single entry "gemini install"; a name that
    // isn't in the table is left out.
    std::vector<std::string> out;
    for (const auto& row : agentTable())
        if (std::find(agents.begin(), agents.end(), row.name) != agents.end())
            out.push_back(std::string(row.name) + " " + step);
    return out;
}

TEST_F(TrayTest, AgentsItemSwitchesEveryAgentThatIsOnAndBringsBackExactlyThoseOnes) {
    // Built from the table, so the last case covers a newly added agent without a change here.
    std::vector<std::string> every;
    for (const auto& row : agentTable()) every.emplace_back(row.name);
    const std::vector<std::string> cases[] = {{"gemini"},
                                              {"claude", "gemini", "copilot"},
                                              {"codex", "opencode"},
                                              {"droid", "pi", "cline"},
                                              every};
    for (const auto& on : cases) {
        SCOPED_TRACE(on.size());
        // Empties the stored values before the restart, so that a case doesn't inherit flags or a
        // remembered list from the one before.
        defaults.values.clear();
        restart();
        // Sets the flags directly in the store. The journal is cleared afterwards, so only steps
        // caused by the click are compared.
        for (const auto& name : on) store().*agent(name).agentSwitch = true;
        auto& c = controller();
        EXPECT_TRUE(c.agentsMenuItem()->isChecked()) << "checked while any agent is on";

        journal.clear();
        c.agentsMenuItem()->trigger();
        EXPECT_EQ(journal, steps(on, "uninstall")) << "each through its installer";
        for (const auto& row : agentTable()) EXPECT_FALSE((store().*row.agentSwitch)());
        EXPECT_FALSE(c.agentsMenuItem()->isChecked());
        // Compared as a list, so the names within a case have to stand in the order in which the
        // controller stores them.
        EXPECT_EQ(store().agentsSwitchedOffFromTray(), StringList(on));
        queue.advanceSeconds(1);
        EXPECT_EQ(defaults.get<StringList>("agentsSwitchedOffFromTray"), StringList(on))
            << "remembered across a restart";

        journal.clear();
        c.agentsMenuItem()->trigger();
        EXPECT_EQ(journal, steps(on, "install")) << "exactly the ones that were on";
        for (const auto& row : agentTable())
            EXPECT_EQ((store().*row.agentSwitch)(),
                      std::find(on.begin(), on.end(), row.name) != on.end())
                << row.name;
        EXPECT_TRUE(c.agentsMenuItem()->isChecked());
        // Once the agents are back, the list has to be empty, or a later click could bring back
        // agents from an older round.
        EXPECT_TRUE(store().agentsSwitchedOffFromTray().empty());
        EXPECT_TRUE(alerts.shown.empty());
    }
}

// Follows the remembered list through partial failures: it grows over two attempts to switch off,
// and after a failed return it keeps just the agent that is still missing.
TEST_F(TrayTest, AnInstallerThatFailsKeepsItsAgentsSwitchAndTheItemRemembersTheRest) {
    store().claudeAgentEnabled = true;
    store().codexAgentEnabled = true;
    auto& c = controller();
    journal.clear();
    const HookError readOnly =
        PlatformError{std::make_error_code(std::errc::read_only_file_system), "/h/.codex"};
    failures.insert({"codex uninstall", readOnly});
    c.agentsMenuItem()->trigger();
    EXPECT_EQ(journal, (std::vector<std::string>{"claude uninstall", "codex uninstall"}));
    EXPECT_FALSE(store().claudeAgentEnabled());
    EXPECT_TRUE(store().codexAgentEnabled()) << "a failed removal keeps the flag";
    ASSERT_EQ(alerts.shown.size(), 1u);
    // Two agents were on, so the title is the general one although only Codex failed; the text
    // below it gives that failure's own description.
    EXPECT_EQ(alerts.shown[0].message, "Couldn't update agent settings");
    EXPECT_EQ(alerts.shown[0].informativeText, readOnly.description());
    EXPECT_TRUE(c.agentsMenuItem()->isChecked()) << "Codex still speaks";

    failures.clear();
    journal.clear();
    // Claude is off already, so the second try leaves it alone and removes Codex only. The list
    // now has to hold both, Claude from the first click and Codex from this one.
    c.agentsMenuItem()->trigger();
    EXPECT_EQ(journal, (std::vector<std::string>{"codex uninstall"}));
    EXPECT_FALSE(c.agentsMenuItem()->isChecked());
    journal.clear();
    c.agentsMenuItem()->trigger();
    EXPECT_EQ(journal, (std::vector<std::string>{"claude install", "codex install"}))
        << "the first try's agents are not forgotten";

    // Switches both off again without a failure, to set up the failed return. Codex's installation
    // then fails while Claude's works, which brings the alerts to two.
    c.agentsMenuItem()->trigger();
    failures.insert({"codex install", readOnly});
    c.agentsMenuItem()->trigger();
    EXPECT_TRUE(store().claudeAgentEnabled());
    EXPECT_FALSE(store().codexAgentEnabled());
    EXPECT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(store().agentsSwitchedOffFromTray(), StringList{"codex"})
        << "what could not come back stays remembered";
}

TEST_F(TrayTest, ASaveThatFailsIsShownOnceInTheTooltipAndAnAlertUntilOneWorksAgain) {
    auto& tray = controller();
    // The tooltip belongs to the tray item, which is there only after a tray host has been
    // reported.
    trayHostReady(TrayHost::statusNotifier);
    ASSERT_NE(tray.trayItem(), nullptr);
    struct Save {
        std::errc error;  // errc{}: the save works
        // The whole tooltip when the save works, otherwise just the reason that follows the common
        // beginning in failing.
        const char* toolTip;
        std::size_t alerts;  // shown so far
    };
    const std::string failing = "Bellwick couldn't save your settings: ";
    // The alert count goes 0, 1, 1, 1, 1, 2: only the first failure after a working save raises
    // one. A full disk right after a denied permission changes the tooltip but adds no alert,
    // while the read-only disk comes after a success and does.
    const Save saves[] = {
        {std::errc{}, "Bellwick", 0},
        {std::errc::permission_denied, "permission denied", 1},
        {std::errc::permission_denied, "permission denied", 1},
        {std::errc::no_space_on_device, "the disk is full", 1},  // still the same failure
        {std::errc{}, "Bellwick", 1},
        {std::errc::read_only_file_system, "the disk is read-only", 2},  // a new one
    };
    int step = 0;
    for (const auto& save : saves) {
        SCOPED_TRACE(step++);
        defaults.writeError =
            save.error == std::errc{} ? std::error_code{} : std::make_error_code(save.error);
        store().cooldownSeconds = store().cooldownSeconds() + 1;  // a change: saved in a second
        queue.advanceSeconds(1);
        // Runs what the save left in the queue before the tooltip and the alerts are read.
        queue.runPending();
        const std::string expected =
            save.error == std::errc{} ? save.toolTip : failing + save.toolTip;
        EXPECT_EQ(tray.trayItem()->toolTip().toStdString(), expected);
        ASSERT_EQ(alerts.shown.size(), save.alerts);
    }
    // The parentheses matter: they make a list of two equal ids, one for each alert.
    EXPECT_EQ(alerts.ids(), (std::vector<std::string>(2, TrayController::saveFailureAlertId)));
    // The first alert keeps the reason it was raised with, although the tooltip moved on to the
    // full disk.
    EXPECT_EQ(alerts.shown[0].message, failing + "permission denied");
    EXPECT_EQ(alerts.shown[0].informativeText,
              "Your changes stay in effect while Bellwick runs. It tries to save them again at "
              "your next change.");
    EXPECT_EQ(alerts.shown[1].message, failing + "the disk is read-only");
}

// The save fails before there is a tray item, so the tooltip must come from a failure that was
// kept, not from the moment it happened. saveNow() writes without the one-second delay, so the
// clock isn't moved.
TEST_F(TrayTest, ATrayItemThatComesAfterAFailedSaveShowsItInItsTooltip) {
    defaults.writeError = std::make_error_code(std::errc::no_space_on_device);
    store().saveNow();
    auto& tray = controller();
    trayHostReady(TrayHost::statusNotifier);
    ASSERT_NE(tray.trayItem(), nullptr);
    EXPECT_EQ(tray.trayItem()->toolTip(),
              QString("Bellwick couldn't save your settings: the disk is full"));
}

TEST_F(TrayTest, AgentsTabIsNewUntilShown) {
    auto& c = controller();
    c.showSettingsWindow();
    auto* view = c.settingsWindow()->findChild<SettingsView*>();
    const QStringList expected{"General", "Battery",      "CPU",   "WiFi",
                               "USB",     "Agents (NEW)", "Sounds"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(view->tabs().tabText(i), expected[i]);
        EXPECT_FALSE(view->tabs().tabIcon(i).isNull());
    }
    // Showing the tab is what takes the "(NEW)" off its title.
    view->tabs().setCurrentIndex(SettingsView::agentsTab);
    EXPECT_EQ(view->tabs().tabText(SettingsView::agentsTab), "Agents");
    // One round of Qt's event loop has to be enough for the flag to be stored; the queue isn't
    // advanced by the second that the other settings wait.
    QApplication::processEvents();
    EXPECT_EQ(defaults.get<bool>("agentsTabSeen"), true);
}

// The height sets the scale: 24 down to 18 is a factor of 0.75, so a width of 36 becomes 27, and a
// ratio of 2 doubles that to 54 by 36. The pixel at 13, 9 is the middle of the smaller result,
// away from blended edges. A null image stays null.
TEST(TrayIconTest, ScalesToEighteenHighKeepingTheAspect) {
    ensureWidgetApplication();
    QImage wide(36, 24, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    EXPECT_EQ(scaledTrayIcon(wide).size(), QSize(27, 18));
    EXPECT_EQ(scaledTrayIcon(wide).pixelColor(13, 9), QColor(Qt::red)) << "its own colours";
    EXPECT_EQ(scaledTrayIcon(wide, 2.0).size(), QSize(54, 36));
    EXPECT_TRUE(scaledTrayIcon(QImage()).isNull());
    EXPECT_FALSE(loadTrayIcon().isNull()) << "the resource is bundled";
}

// One icon language: every symbol is Bellwick's own one-colour drawing, also where the icon
// theme has an icon of that meaning (Adwaita's are full-colour or of another weight), drawn
// for the pixel ratio asked for.
TEST(SymbolsTest, EverySymbolIsTheBundledDrawingInOneColourAtThePixelRatio) {
    ensureWidgetApplication();
    initShellResources();
    // The theme name applies to the whole process, so it is kept here and put back at the end for
    // the tests that follow.
    const QString themeBefore = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    for (const char* symbol : {"speaker.slash.fill",
                               "speaker.wave.2.fill",
                               "speaker.wave.3.fill",
                               "speaker.fill",
                               "battery.100",
                               "cpu",
                               "wifi",
                               "cable.connector",
                               "sparkles",
                               "face.smiling",
                               "gearshape",
                               "music.note.list",
                               "clock",
                               "clock.fill",
                               "menubar.dock.rectangle",
                               "arrow.circlepath",
                               "arrow.counterclockwise",
                               "arrow.clockwise.circle",
                               "person.fill",
                               "globe",
                               "envelope.fill",
                               "play.circle",
                               "magnifyingglass",
                               "trash",
                               "pencil",
                               "checkmark.seal.fill",
                               "xmark.circle.fill"}) {
        SCOPED_TRACE(symbol);
        // Loads the drawing straight from its bundled path, so a missing file is told apart from a
        // fault in symbolIcon().
        QIcon bundled(bundledSymbolPath(symbol));
        EXPECT_FALSE(bundled.pixmap(16, 16).isNull()) << "drawn without any icon theme";
        for (qreal ratio : {1.0, 2.0}) {
            const QPixmap pixmap = symbolIcon(symbol).pixmap(QSize(16, 16), ratio);
            // The size asked for is in logical pixels: 16 by 16 at a ratio of 2 has to give 32 by
            // 32 real ones.
            EXPECT_EQ(pixmap.size(), QSize(16, 16) * ratio);
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            int covered = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    // Half coverage or more counts as drawn, so faint edges alone don't pass. The
                    // colour is compared at full alpha only, where no blending has altered it.
                    covered += qAlpha(image.pixel(x, y)) >= 128;
                    if (qAlpha(image.pixel(x, y)) == 255) {
                        // Stops at the first wrong pixel, since a symbol in the wrong colour would
                        // otherwise report hundreds of them.
                        ASSERT_EQ(image.pixel(x, y) & 0xffffff, ink.rgb() & 0xffffff)
                            << "a pixel of another colour at " << x << "," << y;
                    }
                }
            EXPECT_GT(covered, 0);
        }
    }
    // An unknown name gives a null icon, even with an icon theme set.
    EXPECT_TRUE(symbolIcon("no.such.symbol").isNull());
    QIcon::setThemeName(themeBefore);
}

}  // namespace
}  // namespace bellwick::test

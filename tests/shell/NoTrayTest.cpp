/*
 * Plays the result of the tray host search to the controller and checks what a user then gets: the
 * settings window with a note, a log line, or nothing. Each test first lets launch() build the
 * controller, which sets the trayHostReady callback, and then calls that callback with the host to
 * pretend.
 */
#include <QLabel>

#include "Palettes.h"
#include "ShellFixture.h"

namespace bellwick::test {
namespace {

// A desktop without any tray (GNOME without the AppIndicator extension).
class NoTrayTest : public ShellFixture {
  protected:
    // Must run before each trayHostReady(...) call, and again after restart(), since the callback
    // belongs to the controller just built.
    void launch() {
        controller();
        ASSERT_TRUE(trayHostReady) << "the controller waits for a host";
    }
    // Each matching line adds 1. The log is kept across restart(), so the count is a running
    // total: 1 after the first start, 2 after the second.
    int noTrayLines() {
        int n = 0;
        for (const auto& line : log.snapshot()) n += line.find("no tray") != std::string::npos;
        return n;
    }
};

TEST_F(NoTrayTest, TheFirstStartWithoutATrayOpensTheSettingsWithANoteOnce) {
    launch();
    EXPECT_EQ(application().trayController()->settingsWindow(), nullptr);
    trayHostReady(TrayHost::none);
    EXPECT_EQ(noTrayLines(), 1) << "one line in the log";
    QWidget* window = application().trayController()->settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* note = window->findChild<QLabel*>(QStringLiteral("noTrayNote"));
    ASSERT_NE(note, nullptr);
    // Asks whether the note itself is unhidden within the window, whatever the state of the window
    // on screen.
    EXPECT_TRUE(note->isVisibleTo(window));
    EXPECT_TRUE(note->text().contains("without a tray icon"));
    EXPECT_TRUE(note->text().contains("applications menu"));
    window->grab().save(QString::fromStdString(screenshotPath("settings-no-tray-note")));
    EXPECT_NE(application().trayController()->trayItem(), nullptr)
        << "an XEmbed tray that comes later still gets the icon";
    EXPECT_EQ(defaults.get<bool>(std::string(TrayController::noTrayNoteShownKey)), true);

    restart();
    launch();
    trayHostReady(TrayHost::none);
    EXPECT_EQ(noTrayLines(), 2) << "logged on every such start";
    EXPECT_EQ(application().trayController()->settingsWindow(), nullptr)
        << "the window opens by itself only the first time";
}

TEST_F(NoTrayTest, WithATrayNothingOpensAndNothingIsLogged) {
    for (TrayHost host : {TrayHost::statusNotifier, TrayHost::xembed}) {
        launch();
        trayHostReady(host);
        EXPECT_EQ(noTrayLines(), 0);
        EXPECT_EQ(application().trayController()->settingsWindow(), nullptr);
        EXPECT_NE(application().trayController()->trayItem(), nullptr);
        // The key stays unset when a tray is found, so the note is still due if a later start
        // finds none.
        EXPECT_FALSE(defaults.values.contains(std::string(TrayController::noTrayNoteShownKey)));
        restart();
    }
}

}  // namespace
}  // namespace bellwick::test

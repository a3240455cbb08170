/*
 * Starts the real Bellwick program in a session of its own and checks its tray item, menu, windows
 * and stored settings from outside, over D-Bus, X11 and the files it writes. The program is a
 * separate process that takes its starting state from the defaults and the agents' hook files, so
 * a test writes those before launch(). A click takes effect in that other process, so its result
 * is awaited with waitForEntry, waitForWindow or runQtLoopUntil instead of being read at once.
 * Where the final stored values matter, terminate() comes first and has to return 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppSession.h"
#include "Palettes.h"
#include "PanelMenuPicture.h"
#include "ShellFixture.h"
#include "agents/AgentInstallers.h"
#include "platform/linux/files/PosixFiles.h"
#include "qt/Symbols.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"
#include "support/TempLocations.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Holds the session by pointer so that a test can replace it with a fresh one halfway. SetUp()
// only prepares it: a test starts the program itself with launch(), after writing other defaults
// if it needs them.
class TrayProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureWidgetApplication();  // the panel's pictures are drawn here
        session = std::make_unique<AppSession>();
        if (auto p = session->problem(); !p.empty()) {
            // A session that can't be used skips the test, but with BELLWICK_TEST_SESSION_BUS set,
            // even to an empty string, the same problem is a failure, so such a run can't pass by
            // skipping. Both macros return from SetUp(), and GoogleTest then leaves out the test
            // body.
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << p;
            GTEST_SKIP() << p;
        }
        // Tests that write defaults of their own repeat agentAnnouncementShown, so it is set at
        // every launch.
        session->writeDefaults({{"agentAnnouncementShown", true}});
    }
    // Waits for the tray item, so that a test can use tray() straight afterwards; if none comes,
    // the program's output goes into the failure message. The parameter lets a test run the
    // program from another directory.
    void launch(const fs::path& executable = BELLWICK_APP_PATH) {
        session->start(executable);
        ASSERT_TRUE(session->waitForTrayItem()) << session->output();
    }
    std::unique_ptr<AppSession> session;
};

// The agents' installers on the session's HOME, as the app makes them: to put their hooks in
// place before the start and to look at the files afterwards.
class SessionAgents {
  public:
    // agents_ has already been built from locations_ when this body fills in the paths. That works
    // only as long as the installers look the paths up when used, not when constructed.
    explicit SessionAgents(const fs::path& home) {
        locations_.homeDir = home;
        locations_.hookTool = fs::path(BELLWICK_HOOK_PATH);
    }
    AgentInstaller& operator[](std::string_view name) { return agents_[agent(name)]; }
    bool installed(const std::vector<std::string>& names) {
        return std::all_of(names.begin(), names.end(),
                           [this](const auto& name) { return (*this)[name].isInstalled(); });
    }
    bool noneInstalled() {
        // Goes over the whole table and not just the agents a test switched on, so a hook left in
        // place for an unexpected agent is noticed too.
        return std::none_of(agentTable().begin(), agentTable().end(),
                            [this](const AgentRow& row) { return agents_[row].isInstalled(); });
    }

  private:
    // These two stand before agents_ because members are initialised in the order of declaration
    // and agents_ is handed both; on destruction agents_ goes first.
    TempLocations locations_;
    PosixFiles files_;
    AgentInstallers agents_{agentTable(), AgentPorts{locations_, files_}};
};

TEST_F(TrayProcessTest, ItemAndMenuAsAPanelSeesThem) {
    launch();
    auto& tray = session->tray();
    EXPECT_EQ(tray.itemProperty("Title").toString(), "Bellwick");
    auto sizes = tray.iconPixmapSizes();
    ASSERT_FALSE(sizes.empty()) << "the icon travels as pixels, not as a theme name";
    for (auto [w, h] : sizes) EXPECT_EQ(w, h) << "letterboxed to squares, as the protocol wants";

    auto entries = tray.entries();
    ASSERT_TRUE(entries);
    struct Row {
        const char* label;  // nullptr: separator
        bool checkable;
        // Compared for checkable rows only; -1 is what MenuEntry starts with when an entry has no
        // toggle state.
        int state;
    };
    // The four monitors start checked, while Agents starts at 0 because the defaults written in
    // SetUp() switch no agent on.
    const Row rows[] = {{"Bellwick", false, -1},
                        {"Mute All Sounds", true, 0},
                        {"Mute for 1 Hour", true, 0},
                        {nullptr, false, -1},
                        {"Battery", true, 1},
                        {"CPU", true, 1},
                        {"WiFi", true, 1},
                        {"USB", true, 1},
                        {"Agents", true, 0},
                        {nullptr, false, -1},
                        {"Settings...", false, -1},
                        {"Check for Updates\u2026", false, -1},
                        {"Quit Bellwick", false, -1}};
    // Has to stop the test on a wrong count, as the loop and the fixed indices below would
    // otherwise read past the end.
    ASSERT_EQ(entries->size(), 13u);
    for (std::size_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        const MenuEntry& e = (*entries)[i];
        EXPECT_EQ(e.isSeparator(), rows[i].label == nullptr);
        // A separator's row has a null label, which must not reach the string comparison below.
        if (!rows[i].label) continue;
        EXPECT_EQ(e.label.toStdString(), rows[i].label);
        EXPECT_EQ(e.enabled, i != 0) << "only the heading is disabled";
        EXPECT_EQ(e.toggleType == "checkmark", rows[i].checkable);
        if (rows[i].checkable) {
            EXPECT_EQ(e.toggleState, rows[i].state);
        }
    }
    // Over D-Bus the modifier is spelled "Control" and each key is a string of its own, unlike the
    // "Ctrl+," that QAction gives.
    EXPECT_EQ((*entries)[10].shortcut, (QStringList{"Control", ","}));
    EXPECT_EQ((*entries)[12].shortcut, (QStringList{"Control", "Q"}));
    // These are the seven checkable rows. An icon may travel as a name or as image bytes, and
    // either one is enough here.
    for (std::size_t i : {1, 2, 4, 5, 6, 7, 8})
        EXPECT_TRUE(!(*entries)[i].iconName.isEmpty() || !(*entries)[i].iconData.isEmpty())
            << (*entries)[i].label.toStdString() << " has an icon";
}

TEST_F(TrayProcessTest, ClickingItemsChangesAndStoresTheSettings) {
    launch();
    auto& tray = session->tray();
    auto battery = tray.entry("Battery");
    ASSERT_TRUE(battery);
    tray.click(battery->id);
    EXPECT_TRUE(session->waitForEntry("Battery", [](auto& e) { return e.toggleState == 0; }));
    EXPECT_TRUE(runQtLoopUntil(
        [&] {
            // defaults() can come back empty, which counts as not saved yet. The fallback is true,
            // so a missing key doesn't pass for a stored false either.
            auto d = session->defaults();
            return d && d->value("batteryEnabled", true) == false;
        },
        std::chrono::seconds(5)))
        << "saved about a second after the change";

    // A copy from before the click, kept so that the icon can be compared with the one after it.
    auto mute = tray.entry("Mute All Sounds");
    ASSERT_TRUE(mute);
    tray.click(mute->id);
    EXPECT_TRUE(
        session->waitForEntry("Mute All Sounds", [](auto& e) { return e.toggleState == 1; }));
    auto muted = tray.entry("Mute All Sounds");
    ASSERT_TRUE(muted);
    EXPECT_TRUE(muted->iconName != mute->iconName || muted->iconData != mute->iconData)
        << "the speaker image swaps";

    // The test never waits for globalMute to be stored, so a change that is still unsaved has to
    // be written on the way out.
    EXPECT_EQ(session->terminate(), 0);
    auto d = session->defaults();
    ASSERT_TRUE(d);
    // Each fallback is the opposite of the expected value, so a key that was never written fails
    // the check.
    EXPECT_EQ(d->value("globalMute", false), true);
    EXPECT_EQ(d->value("batteryEnabled", true), false);
}

TEST_F(TrayProcessTest, AgentsWithoutTheHookToolShowsTheAlertAndStaysOff) {
    // An install whose libexec lacks the hook tool.
    TempDir prefix;
    fs::create_directories(prefix / "bin");
    const fs::path app = prefix / "bin/bellwick";
    std::error_code ec;
    // A hard link costs no copying and, unlike a symbolic link, has no target that could lead back
    // to the build's own directory. It can't cross file systems, so a failure falls back to a real
    // copy.
    fs::create_hard_link(BELLWICK_APP_PATH, app, ec);
    if (ec) fs::copy_file(BELLWICK_APP_PATH, app);
    launch(app);
    auto& tray = session->tray();
    auto agents = tray.entry("Agents");
    ASSERT_TRUE(agents);
    tray.click(agents->id);
    // With no agent on, the click tries to switch Claude on, and so the title names Claude alone.
    auto alert = session->waitForWindow("Couldn't update Claude settings");
    ASSERT_TRUE(alert) << session->output();
    EXPECT_TRUE(session->waitForEntry("Agents", [](auto& e) { return e.toggleState == 0; }))
        << "the check mark stays off";
    session->x11().requestClose(alert->id);
    // The closed alert may be destroyed or merely unmapped, so either no window of that name or
    // one that isn't viewable will do.
    EXPECT_TRUE(runQtLoopUntil([&] {
        auto w = session->x11().named("Couldn't update Claude settings");
        return w.empty() || !w.front().viewable;
    }));
    EXPECT_FALSE(fs::exists(session->home() / ".claude/settings.json"));
    EXPECT_EQ(session->terminate(), 0);
    // Nothing stored at all, or no such key, counts as off here, since the switch was never on.
    EXPECT_EQ(
        session->defaults().value_or(nlohmann::json::object()).value("claudeAgentEnabled", false),
        false);
}

// The "Agents" item as a panel reads and clicks it: off switches every agent that is on off,
// through its installer, and on brings back exactly those.
TEST_F(TrayProcessTest, AgentsSwitchesEveryAgentThatIsOnAndBringsBackExactlyThoseOnes) {
    const std::vector<std::string> cases[] = {{"gemini"}, {"claude", "gemini", "copilot"}};
    for (const auto& on : cases) {
        SCOPED_TRACE(on.size());
        // Every case needs an empty HOME without the hook files of the case before. The new
        // session is constructed before the assignment destroys the old one, so for a moment both
        // exist.
        session = std::make_unique<AppSession>();
        ASSERT_TRUE(session->problem().empty()) << session->problem();
        SessionAgents agents(session->home());
        nlohmann::json defaults{{"agentAnnouncementShown", true}};
        // The hook file and the stored flag have to agree before the start, for example an
        // installed gemini hook with "geminiAgentEnabled" set to true.
        for (const auto& name : on) {
            ASSERT_EQ(agents[name].install(), std::nullopt) << name;
            defaults[name + "AgentEnabled"] = true;
        }
        session->writeDefaults(defaults);
        launch();
        auto& tray = session->tray();
        ASSERT_TRUE(session->waitForEntry("Agents", [](auto& e) { return e.toggleState == 1; }))
            << "checked while any agent is on";

        tray.click(tray.entry("Agents")->id);
        ASSERT_TRUE(session->waitForEntry("Agents", [](auto& e) { return e.toggleState == 0; }));
        EXPECT_TRUE(agents.noneInstalled()) << "every hook of those that were on is gone";
        tray.click(tray.entry("Agents")->id);
        ASSERT_TRUE(session->waitForEntry("Agents", [](auto& e) { return e.toggleState == 1; }));
        EXPECT_TRUE(agents.installed(on));
        for (const auto& row : agentTable()) {
            if (std::find(on.begin(), on.end(), row.name) != on.end()) continue;
            EXPECT_FALSE(fs::exists(agents[row.name].filePath()))
                << row.name << " stays off and its file untouched";
        }

        EXPECT_EQ(session->terminate(), 0);
        // Here a missing key reads as false or as an empty list, so an agent that was never on
        // needs no entry, and the remembered list may be empty or absent once everything is back
        // on.
        auto stored = session->defaults().value_or(nlohmann::json::object());
        for (const auto& row : agentTable())
            EXPECT_EQ(stored.value(std::string(row.name) + "AgentEnabled", false),
                      std::find(on.begin(), on.end(), row.name) != on.end())
                << row.name;
        EXPECT_EQ(stored.value("agentsSwitchedOffFromTray", nlohmann::json::array()),
                  nlohmann::json::array());
    }
}

// Two agents are on and only one can be switched off: Claude has to go off while Gemini keeps its
// flag, its check mark and its unreadable file.
TEST_F(TrayProcessTest, AgentsWithAFileThatBrokeShowsTheAlertAndKeepsThatAgentOn) {
    SessionAgents agents(session->home());
    ASSERT_EQ(agents["claude"].install(), std::nullopt);
    ASSERT_EQ(agents["gemini"].install(), std::nullopt);
    session->writeDefaults({{"agentAnnouncementShown", true},
                            {"claudeAgentEnabled", true},
                            {"geminiAgentEnabled", true}});
    launch();
    auto& tray = session->tray();
    ASSERT_TRUE(session->waitForEntry("Agents", [](auto& e) { return e.toggleState == 1; }));
    // Broken after the launch synced it: only the switch finds out.
    const std::string broken = "{\"hooks\": ";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the click makes the program read it.
    std::ofstream(agents["gemini"].filePath(), std::ios::trunc) << broken;

    tray.click(tray.entry("Agents")->id);
    // With two agents on, the title speaks of agents in general, although only Gemini's file is
    // broken.
    auto alert = session->waitForWindow("Couldn't update agent settings");
    ASSERT_TRUE(alert) << session->output();
    session->x11().requestClose(alert->id);
    EXPECT_TRUE(session->waitForEntry("Agents", [](auto& e) { return e.toggleState == 1; }))
        << "Gemini CLI still speaks";
    EXPECT_FALSE(agents["claude"].isInstalled()) << "the others are switched off";
    // Compares the whole file, so that a failed removal that rewrote or emptied it would show.
    std::ifstream in(agents["gemini"].filePath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);

    EXPECT_EQ(session->terminate(), 0);
    auto stored = session->defaults().value_or(nlohmann::json::object());
    EXPECT_EQ(stored.value("claudeAgentEnabled", true), false);
    EXPECT_EQ(stored.value("geminiAgentEnabled", false), true);
}

TEST_F(TrayProcessTest, ScreenshotsOfTheMenuAndTheSettingsWindow) {
    launch();
    session->tray().activate();
    bool menuShown = runQtLoopUntil(
        [&] {
            // Compares the full name as well, so that a window such as "Bellwick Settings" isn't
            // taken for the menu, and requires it to be viewable because a hidden one proves
            // nothing.
            for (auto& w : session->x11().named("Bellwick"))
                if (w.viewable && w.name == "Bellwick") return true;
            return false;
        },
        std::chrono::seconds(5));
    EXPECT_TRUE(menuShown) << "a click on the item opens the menu";
    if (menuShown) session->screenshot("tray-menu");

    EXPECT_EQ(session->launchAgain(), 0) << "a second launch hands over and exits 0";
    auto window = session->waitForWindow("Bellwick Settings");
    ASSERT_TRUE(window) << session->output();
    EXPECT_EQ(window->name, "Bellwick Settings") << "the title as the window manager shows it";
    runQtLoopFor(std::chrono::milliseconds(300));  // let it paint before the picture
    session->screenshot("settings-window");
    auto states = session->x11().states(window->id);
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end())
        << "tray only: no taskbar entry";
}

TEST_F(TrayProcessTest, ThePanelsMenuShowsTheStatesAndSymbolsThatReadOnLightAndDark) {
    session->writeDefaults({{"agentAnnouncementShown", true}, {"cpuEnabled", false}});
    launch();
    auto entries = session->tray().entries();
    ASSERT_TRUE(entries);
    // Nothing is asserted about these two pictures; they are saved for someone to look at. With
    // cpuEnabled false they show a cleared switch among the set ones.
    for (const auto& [name, background, text] :
         {std::tuple{"light", QColor(Qt::white), QColor(0x20, 0x20, 0x20)},
          std::tuple{"dark", QColor(0x2f, 0x2f, 0x2f), QColor(0xee, 0xee, 0xee)}})
        panelMenuPicture(*entries, background, text)
            .save(QString::fromStdString(screenshotPath(std::string("panel-menu-") + name)));

    // Every item but the separators carries a picture of one size, so that the panel starts
    // every label at the same place: a symbol in the panel tone for the switches, an empty one
    // for the rest.
    std::optional<QSize> size;
    // The first entry that isn't a separator sets the size, and the others are held to it.
    for (const auto& e : *entries) {
        if (e.isSeparator()) continue;
        SCOPED_TRACE(e.label.toStdString());
        EXPECT_TRUE(e.iconName.isEmpty()) << "Bellwick's own drawing, not the icon theme's";
        QImage icon;
        ASSERT_TRUE(icon.loadFromData(e.iconData, "PNG"));
        if (!size) size = icon.size();
        EXPECT_EQ(icon.size(), *size);
        icon = icon.convertToFormat(QImage::Format_ARGB32);
        // visible counts pixels with any alpha at all, opaque only those at 255. The colour is
        // checked on opaque pixels alone, because smoothed edges can lose exactness in rounding;
        // the mask drops the alpha byte, so 0xff202020 compares as 0x202020.
        int opaque = 0, visible = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                visible += qAlpha(icon.pixel(x, y)) > 0;
                if (qAlpha(icon.pixel(x, y)) == 255) {
                    ++opaque;
                    EXPECT_EQ(icon.pixel(x, y) & 0xffffff, panelSymbolColor.rgb() & 0xffffff);
                }
            }
        if (e.toggleType.isEmpty())
            EXPECT_EQ(visible, 0) << "a plain item keeps the room of a symbol";
        else
            EXPECT_GT(opaque, 0);
    }
}

// The counterpart of the taskbar check in the screenshot test: with showInDock stored as true
// before the start, the skip-taskbar state has to be absent.
TEST_F(TrayProcessTest, ShownInTheDockTheSettingsWindowHasATaskbarEntry) {
    session->writeDefaults({{"agentAnnouncementShown", true}, {"showInDock", true}});
    launch();
    EXPECT_EQ(session->launchAgain(), 0);
    auto window = session->waitForWindow("Bellwick Settings");
    ASSERT_TRUE(window) << session->output();
    auto states = session->x11().states(window->id);
    EXPECT_EQ(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
}

}  // namespace
}  // namespace bellwick::test

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SettingsWindowSession.h"
#include "support/QtLoop.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr unsigned keyTab = 0xff09, keyHome = 0xff50, keyDown = 0xff54;  // X keysyms

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The real bellwick's settings window as a screen reader user meets it: walked with Tab and
// read through the accessibility bus.
class ScreenReaderProcessTest : public SettingsWindowSession {
  protected:
    // The object with this role and name that is on screen now.
    std::optional<AccessibleRef> showing(const AccessibleRef& from, const QString& role,
                                         const QString& name, int depth = 24) {
        if (a11y->roleName(from) == role && a11y->name(from) == name &&
            a11y->has(from, AtspiState::showing))
            return from;
        if (depth == 0) return std::nullopt;
        for (const auto& child : a11y->children(from))
            if (auto hit = showing(child, role, name, depth - 1)) return hit;
        return std::nullopt;
    }
    void showTab(const AccessibleRef& window, const QString& label) {
        const AccessibleRef tab = found(window, "page tab", label);
        ASSERT_TRUE(a11y->doAction(tab, {"Press", "Select", "Click"}));
        ASSERT_TRUE(runQtLoopUntil([&] { return a11y->has(tab, AtspiState::selected); }));
    }
    // Moves the keyboard focus to the object and waits until it has it.
    bool focusOn(const AccessibleRef& object) {
        if (!a11y->grabFocus(object)) return false;
        focus = object;
        return runQtLoopUntil([&] { return a11y->has(object, AtspiState::focused); });
    }
    // Presses Tab and returns what took the focus from where it was.
    std::optional<AccessibleRef> tab() {
        const QString here = focus ? focus->path : QString();
        const std::size_t mark = a11y->events.size();
        if (!a11y->pressKey(keyTab)) return std::nullopt;
        std::optional<AccessibleRef> moved;
        runQtLoopUntil([&] {
            for (std::size_t i = a11y->events.size(); i > mark; --i) {
                const auto& e = a11y->events[i - 1];
                if (e.member != "StateChanged" || e.detail != "focused" || e.value != 1 ||
                    e.path == here)
                    continue;
                // An announcement that comes late, from before the key, is no longer true; and
                // a list taking the focus announces its current row too: the list is the stop.
                const AccessibleRef candidate{e.service, e.path};
                if (!a11y->has(candidate, AtspiState::focused) ||
                    a11y->roleName(candidate) == "list item")
                    continue;
                moved = candidate;
                return true;
            }
            return false;
        });
        if (moved) focus = moved;
        return moved;
    }

    std::optional<AccessibleRef> focus;
};

// Under the GTK platform theme, as Debian sets Qt up: the application that holds the settings
// window is bellwick, its tab list and pages named. GTK's own bridge may add one more bellwick,
// for GTK's file dialog, which a screen reader must be able to read.
TEST_F(ScreenReaderProcessTest, TheApplicationAndTheTabListAndPagesAreNamed) {
    if (!fs::exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so"))
        FAIL() << "install qt6-gtk-platformtheme (scripts/deps.sh)";
    session->extraEnvironment["QT_QPA_PLATFORMTHEME"] = "gtk3";
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    int holding = 0;
    for (const auto& app : a11y->applications())
        if (a11y->name(app).toLower() == "bellwick")
            for (const auto& child : a11y->children(app))
                if (a11y->name(child) == QStringLiteral("Bellwick Settings")) ++holding;
    EXPECT_EQ(holding, 1);

    found(window, "page tab list", "Settings tabs");
    // Each tab and its page container carry the tab's name.
    for (const char* page :
         {"General", "Battery", "CPU", "WiFi", "USB", "Agents (NEW)", "Sounds"}) {
        EXPECT_TRUE(a11y->find(window, "page tab", page, 24)) << page;
        EXPECT_TRUE(a11y->find(window, "filler", page, 24)) << page;
    }
}

// Two agents on: Tab goes down the Agents tab as it is drawn, section by section, each control
// scrolled into the window, and the controls every section repeats say their section.
TEST_F(ScreenReaderProcessTest, TheAgentsTabWithTwoAgentsOnWalksInScreenOrder) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    showTab(window, "Agents (NEW)");
    for (const char* agent : {"Enable voice for Claude Code", "Enable voice for Codex"}) {
        const AccessibleRef toggle = found(window, "check box", agent);
        ASSERT_TRUE(a11y->doAction(toggle, {"Toggle", "Press", "Click"}));
        ASSERT_TRUE(runQtLoopUntil([&] { return a11y->has(toggle, AtspiState::checked); }))
            << session->output();
    }
    ASSERT_TRUE(runQtLoopUntil([&] {
        return readFile(session->home() / ".codex/hooks.json").find("bellwick-hook") !=
               std::string::npos;
    }));
    a11y->listenFor("object:state-changed:focused");
    runQtLoopFor(300ms);
    const AccessibleRef claude = found(window, "check box", "Enable voice for Claude Code");
    ASSERT_TRUE(focusOn(claude));
    const QRect frame = a11y->extents(window);

    QStringList names;
    std::vector<std::pair<QString, QString>> described;
    for (int i = 0; i < 60; ++i) {
        auto focused = tab();
        ASSERT_TRUE(focused) << "Tab moved the focus nowhere after "
                             << names.join(", ").toStdString();
        const QString name = a11y->name(*focused);
        if (name == "Enable voice for Gemini CLI") break;
        names << name;
        described.emplace_back(name, a11y->description(*focused));
        const QRect place = a11y->extents(*focused);
        EXPECT_TRUE(frame.intersects(place))
            << name.toStdString() << " at " << place.y() << ", outside the window";
    }
    session->screenshot("agents-tab-two-on-walked");
    // The sections in the order they are drawn.
    const QStringList landmarks{"When Claude needs you", "When Claude finishes",
                                "Enable voice for Codex", "When Codex needs you",
                                "When Codex finishes"};
    int at = -1;
    for (const QString& landmark : landmarks) {
        const int next = int(names.indexOf(landmark));
        EXPECT_GT(next, at) << landmark.toStdString() << " in " << names.join(", ").toStdString();
        at = std::max(at, next);
    }
    EXPECT_EQ(names.count("Enabled"), 4) << names.join(", ").toStdString();
    EXPECT_EQ(names.count("Test"), 4) << names.join(", ").toStdString();
    // "Enabled" and "Test" name their section.
    QStringList sections;
    for (const auto& [name, description] : described)
        if (name == "Enabled") sections << description;
    EXPECT_EQ(sections, (QStringList{"When Claude needs you", "When Claude finishes",
                                     "When Codex needs you", "When Codex finishes"}));
}

// The spoken name's switch, read and flipped as a screen reader does, lands in the settings file.
TEST_F(ScreenReaderProcessTest, TheProjectNameSwitchIsNamedAndFlipsFromTheAccessibilityBus) {
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    showTab(window, "Agents (NEW)");
    const AccessibleRef box = found(window, "check box", "Say the project's name after the sound");
    EXPECT_FALSE(a11y->has(box, AtspiState::checked)) << "off by default";
    ASSERT_TRUE(a11y->doAction(box, {"Toggle", "Press", "Click"}));
    ASSERT_TRUE(runQtLoopUntil([&] { return a11y->has(box, AtspiState::checked); }));
    const auto settings = session->home() / ".config/bellwick/defaults.json";
    EXPECT_TRUE(runQtLoopUntil([&] {
        return readFile(settings).find("\"sayProjectName\": true") != std::string::npos;
    })) << readFile(settings);
    ASSERT_TRUE(a11y->doAction(box, {"Toggle", "Press", "Click"}));
    EXPECT_TRUE(runQtLoopUntil([&] { return !a11y->has(box, AtspiState::checked); }));
}

// Down through the Sounds list, and Tab from each row: its own buttons, each named with the
// sound, then on to the footer.
TEST_F(ScreenReaderProcessTest, EveryRowButtonOfTheSoundsTabIsReachableAndNamedWithItsSound) {
    fs::create_directories(session->home() / ".local/share/Bellwick/CustomSounds");
    std::ofstream(session->home() / ".local/share/Bellwick/CustomSounds/Mine.mp3") << "ID3";
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    showTab(window, "Sounds");
    auto shownList = showing(window, "list", "Sounds");
    ASSERT_TRUE(shownList) << "the Sounds tab's list";
    const AccessibleRef list = *shownList;
    a11y->listenFor("object:state-changed:focused");
    runQtLoopFor(300ms);
    ASSERT_TRUE(focusOn(list));
    ASSERT_TRUE(a11y->pressKey(keyHome));

    int rows = 0, buttons = 0;
    QString previous;
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(focusOn(list));
        std::optional<AccessibleRef> item;
        ASSERT_TRUE(runQtLoopUntil([&] {
            for (const auto& child : a11y->children(list))
                if (a11y->has(child, AtspiState::focused)) {
                    item = child;
                    return true;
                }
            return false;
        })) << "no current row after "
            << previous.toStdString();
        const QString row = a11y->name(*item);  // "Thud, M4A, Built-in"
        if (row == previous) break;             // Down went no further: the last row
        previous = row;
        ++rows;
        const bool builtIn = row.endsWith(", Built-in");
        const QString name = builtIn ? row.section(", ", 0, -3) : row.section(", ", 0, -2);
        const QStringList expected =
            builtIn ? QStringList{"Preview " + name, "Remove " + name}
                    : QStringList{"Preview " + name, "Rename " + name, "Delete " + name};
        for (const QString& button : expected) {
            auto focused = tab();
            ASSERT_TRUE(focused) << button.toStdString();
            EXPECT_EQ(a11y->name(*focused).toStdString(), button.toStdString());
            EXPECT_EQ(a11y->roleName(*focused).toStdString(), "push button");
            ++buttons;
        }
        auto after = tab();
        ASSERT_TRUE(after);
        EXPECT_EQ(a11y->name(*after).toStdString(), "Add Sound") << "after " << name.toStdString();
        ASSERT_TRUE(focusOn(list));
        ASSERT_TRUE(a11y->pressKey(keyDown));
        // The next row becomes current, or none does at the end.
        runQtLoopUntil(
            [&] {
                for (const auto& child : a11y->children(list))
                    if (a11y->has(child, AtspiState::focused)) return a11y->name(child) != row;
                return false;
            },
            2s);
    }
    EXPECT_GT(rows, 100) << "every built-in and the custom sound";
    EXPECT_GE(buttons, 2 * rows);
    EXPECT_EQ(previous, "Mine, MP3") << "the custom sound comes last";
}

}  // namespace
}  // namespace bellwick::test

namespace bellwick::test {
namespace {

// The Agents tab's Remote hosts as a screen reader meets them: each host set up is a label named
// for it, its agents, forwarding and last event its description; the command that adds one is
// text that takes the focus, to read or copy.
TEST_F(ScreenReaderProcessTest, TheRemoteHostsAreNamedWithTheirStateAndTheCommandTakesTheFocus) {
    const fs::path config = session->home() / ".config/bellwick";
    fs::create_directories(config);
    std::ofstream(config / "remote-hosts.json")
        << R"({"hosts": [{"destination": "buildbox", "host": "buildbox", "nodename": "build-7",)"
           R"( "home": "/home/me", "socket": "/home/me/.bellwick/agent.sock",)"
           R"( "agents": ["claude"], "added": 1}]})";
    const auto threeMinutesAgo =
        std::chrono::duration_cast<std::chrono::milliseconds>(
            (std::chrono::system_clock::now() - std::chrono::seconds(180) - 500ms)
                .time_since_epoch())
            .count();
    std::ofstream(config / "remote-heard.json")
        << R"({"hosts": [{"host": "build-7", "at": )" << threeMinutesAgo
        << R"(, "agent": "claude", "event": "done", "project": "shop"}]})";
    const AccessibleRef window = openSettings();
    ASSERT_FALSE(window.path.isEmpty());
    showTab(window, "Agents (NEW)");
    const AccessibleRef host = found(window, "label", "buildbox");
    EXPECT_EQ(a11y->description(host).toStdString(),
              "Claude Code \u00b7 forwarding not included in ~/.ssh/config \u00b7 last event: 3 "
              "minutes ago: Claude Code finished (shop)");
    const AccessibleRef command = found(window, "text", "Command that adds a remote host");
    a11y->listenFor("object:state-changed:focused");
    EXPECT_TRUE(focusOn(command));
    EXPECT_TRUE(a11y->has(command, AtspiState::showing));
}

}  // namespace
}  // namespace bellwick::test

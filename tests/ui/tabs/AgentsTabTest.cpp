/*
 * Drives the agents page through its own widgets and checks what each step leaves in the settings
 * store, in the agents' files under a temporary home, in the recorded alerts and on screen. A test
 * prepares files, calls build(), may set store values, and then reaches the page through tab(),
 * which creates and shows it on first use. That order matters: whatever is changed before the
 * first tab() call plays the part of a change made while the window was closed. Later changes come
 * from clicks, key presses or direct writes to the store, and the panels must follow them. The
 * last tests swap parts of the set-up, one with a table holding an extra agent and one with a
 * scripted source of remote hosts.
 */
#include "ui/tabs/AgentsTab.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../FocusWalk.h"
#include "../Screenshots.h"
#include "../UiFixture.h"
#include "support/SeventhAgent.h"
#include "ui/controls/BoundCheckBox.h"
#include "ui/controls/DisclosureButton.h"
#include "ui/controls/SnippetBox.h"
#include "ui/controls/SymbolLabel.h"
#include "ui/tabs/AgentAlertsSection.h"
#include "ui/tabs/AgentEventSection.h"
#include "ui/tabs/AgentPanel.h"
#include "ui/tabs/RemoteHostsSection.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, because nothing is inserted
// into the stream. A comparison with "" therefore cannot tell an absent file from an empty one;
// tests that care ask fs::exists.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tests call build() before anything that goes through services(), store or ui. The page is a
// member of this class, so on destruction it goes before the members of UiFixture whose services
// it was given.
class AgentsTabTest : public UiFixture {
  protected:
    fs::path home() const { return temp / "home"; }
    fs::path claudeFile() const { return home() / ".claude/settings.json"; }
    fs::path codexFile() const { return home() / ".codex/hooks.json"; }
    // Creates the missing parent folders and replaces any earlier content. The stream is a
    // temporary, so the file is flushed and closed at the end of the statement and the code under
    // test can read it straight away.
    void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // The page is built on the first call and the same one is returned afterwards, so references
    // to its panels stay usable through a test. Construction and showing are where the page
    // compares switches with files, so a test that needs a stale file or a preset switch must
    // arrange it before this call, or before claude() and codex(), which come through here.
    AgentsTab& tab() {
        if (!tab_) {
            tab_ = std::make_unique<AgentsTab>(services());
            tab_->resize(600, 700);
            tab_->show();
            QApplication::processEvents();
        }
        return *tab_;
    }
    // Panels are addressed by their place in the agent table: 0 and 1 here, 2 to 9 in the tests of
    // the other agents. Reordering the table would make these helpers point at another agent.
    AgentPanel& claude() { return tab().agent(0); }
    AgentPanel& codex() { return tab().agent(1); }
    // A user's click on an agent's switch.
    void click(AgentPanel& agent) {
        // The click's handlers run inside click(); the event loop is then run once so that pending
        // layout and show events are done before a test looks at visibility.
        agent.toggle().click();
        QApplication::processEvents();
    }
    // Asks whether the widget would be seen if its window were, so a hidden parent counts as
    // hidden, while a widget scrolled out of the viewport still counts as shown.
    static bool shown(QWidget& w) { return w.isVisibleTo(w.window()); }

    // Empty until tab() is called. A test that simulates another launch resets it before the
    // services the page was built from.
    std::unique_ptr<AgentsTab> tab_;
};

TEST_F(AgentsTabTest, BothOffShowTheSnippetsAndNoEvents) {
    build();
    // Read before the first tab() call, since showing the page is what sets the key.
    EXPECT_FALSE(defaults->get<bool>("agentsTabSeen"));
    tab();
    EXPECT_EQ(defaults->get<bool>("agentsTabSeen"), true) << "set on appearing";
    EXPECT_EQ(claude().toggle().text(), "Enable voice for Claude Code");
    EXPECT_FALSE(claude().toggle().isChecked());
    EXPECT_TRUE(shown(claude().snippetSection()));
    EXPECT_EQ(claude().snippet().text().toStdString(), ui->installer("claude").hooksSnippet());
    EXPECT_EQ(codex().snippet().text().toStdString(), ui->installer("codex").hooksSnippet());
    // A long snippet shows eight lines and scrolls; "Expand" shows it whole.
    auto& box = claude().snippet();
    EXPECT_EQ(box.visibleLines(), SnippetBox::shownLines);
    const int lineHeight = QFontMetrics(box.view().font()).lineSpacing();
    // An upper bound and not an exact height: three extra line heights leave room for frame,
    // margins and a scroll bar. With eight shown lines and 16 px a line, the view may be at most
    // 176 px tall.
    EXPECT_LE(box.view().height(), (SnippetBox::shownLines + 3) * lineHeight);
    ASSERT_TRUE(shown(box.expandButton()));
    EXPECT_EQ(box.expandButton().text(), "Expand");
    EXPECT_EQ(box.expandButton().accessibleDescription(), "What gets added to your Claude config");
    box.expandButton().click();
    QApplication::processEvents();
    const std::string snippet = ui->installer("claude").hooksSnippet();
    // Lines are the newlines plus one, so "a\nb" counts as 2. A trailing newline would count as
    // one more, empty line, just as the text view lays it out.
    const int lines = int(std::count(snippet.begin(), snippet.end(), '\n')) + 1;
    EXPECT_EQ(box.visibleLines(), lines);
    EXPECT_GE(box.view().height(), lines * lineHeight);
    // A vertical scroll bar whose maximum is 0 has nowhere to go, which proves more than the
    // height check above: frame or margins could still have cut off the last line.
    EXPECT_EQ(box.view().verticalScrollBar()->maximum(), 0)
        << "all of it, no scrolling: " << lines << " lines, " << box.view().height() << " px, "
        << box.view().viewport()->height() << " viewport, " << lineHeight << " a line, "
        << box.view().horizontalScrollBar()->isVisible();
    EXPECT_EQ(box.expandButton().text(), "Collapse");
    box.expandButton().click();
    EXPECT_EQ(box.visibleLines(), SnippetBox::shownLines);
    EXPECT_TRUE(claude().snippet().view().isReadOnly());
    EXPECT_FALSE(shown(claude().event(0)));
    EXPECT_FALSE(shown(claude().connectedLabel()));
    // The note is a pointer because some agents have none; Codex has one, so it can be
    // dereferenced without a check.
    EXPECT_FALSE(shown(*codex().restartNote()));
    EXPECT_FALSE(fs::exists(claudeFile())) << "showing the tab writes nothing";
    EXPECT_FALSE(fs::exists(codexFile()));
}

TEST_F(AgentsTabTest, InvalidClaudeSettingsGiveTheAlertAndTheSwitchStaysOff) {
    // The text stops after a key, so no parser can accept it. The final comparison is on the raw
    // bytes, which would also catch a file that was reformatted or completed.
    write(claudeFile(), "{ \"hooks\": ");
    build();
    click(claude());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Couldn't update agent settings");
    EXPECT_EQ(alerts.shown[0].informativeText,
              "Your ~/.claude/settings.json isn't valid JSON. Open it, fix the syntax error, then "
              "try again.");
    EXPECT_FALSE(claude().toggle().isChecked());
    EXPECT_FALSE(store->claudeAgentEnabled.get());
    EXPECT_TRUE(shown(claude().snippetSection()));
    EXPECT_EQ(readFile(claudeFile()), "{ \"hooks\": ") << "the user's file is left alone";
}

// Hooks of a type the agent does not read there are the user's to mend: the switch says where,
// and stays off.
TEST_F(AgentsTabTest, HooksOfAnUnexpectedShapeGiveTheAlertAndTheSwitchStaysOff) {
    // Both files can be read, but hold a value of the wrong type, once at the top key and once a
    // level deeper. The second also carries a comment, so it shows that a comment there is
    // accepted and the complaint is about the shape, with the path to the value spelled out.
    const struct {
        int index;
        const char* file;
        const char* bytes;
        const char* text;
    } cases[] = {
        {0, ".claude/settings.json", R"({"hooks": "on"})",
         "Your ~/.claude/settings.json has an unexpected shape: \"hooks\" is text, where an "
         "object belongs. Bellwick left the file as it is. Fix or remove that value, then try "
         "again."},
        {2, ".gemini/settings.json", "{\n  // mine\n  \"hooks\": {\"AfterAgent\": {}}\n}\n",
         "Your ~/.gemini/settings.json has an unexpected shape: \"hooks\" \u2192 \"AfterAgent\" "
         "is an object, where a list belongs. Bellwick left the file as it is. Fix or remove "
         "that value, then try again."},
    };
    build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Alerts pile up across the loop; without clearing them the second case would find two and
        // the count of one would fail.
        alerts.shown.clear();
        write(home() / c.file, c.bytes);
        AgentPanel& agent = tab().agent(c.index);
        click(agent);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].message, "Couldn't update agent settings");
        EXPECT_EQ(alerts.shown[0].informativeText, c.text);
        EXPECT_FALSE(agent.toggle().isChecked());
        // The table row holds a pointer to the store's member, which picks the setting for
        // whichever agent the case names. The outer parentheses are needed because a call binds
        // tighter than the member-pointer operator.
        EXPECT_FALSE((*store.*agent.row().agentSwitch)());
        EXPECT_TRUE(shown(agent.snippetSection()));
        EXPECT_EQ(readFile(home() / c.file), c.bytes);
        // A backup belongs to a change that goes ahead; a refused one must not leave it beside the
        // user's file.
        EXPECT_FALSE(fs::exists(home() / (std::string(c.file) + ".bellwick.bak")));
    }
}

// Comments are kept in the file's own text; where a change would drop one (here, inside
// Bellwick's group of an earlier home folder), the switch asks first, once, and keeps a backup.
TEST_F(AgentsTabTest, ACommentTheSwitchWouldDropIsAskedAboutFirst) {
    const std::string commented =
        "{\n  // mine\n  \"hooks\": {\"AfterAgent\": [{\n    // Bellwick's\n    \"hooks\": "
        "[{\"type\": \"command\", \"command\": \"\\\"/old/.bellwick/bin/bellwick-hook\\\" gemini "
        "done\"}]\n  }]}\n}\n";
    const fs::path file = home() / ".gemini/settings.json";
    const fs::path backup = file.string() + ".bellwick.bak";
    build();
    AgentPanel& gemini = tab().agent(2);
    // The refusal has to come first: it expects no backup, and the accepted rewrite leaves one in
    // the same folder.
    for (const bool rewrite : {false, true}) {
        SCOPED_TRACE(rewrite ? "rewrite" : "keep");
        alerts.shown.clear();
        write(file, commented);
        // The scripted answer is an index into the alert's buttons: 0 picks "Rewrite Without
        // Comments" and 1 picks "Cancel".
        alerts.answers = {rewrite ? 0u : 1u};
        click(gemini);
        ASSERT_EQ(alerts.shown.size(), 1u) << "the question, and no alert after it";
        const Alert& question = alerts.shown[0];
        EXPECT_EQ(question.id, "alert.geminiCommentLoss");
        EXPECT_EQ(question.message, "Rewrite ~/.gemini/settings.json without its comments?");
        EXPECT_EQ(question.informativeText,
                  "Gemini CLI allows comments in this file, but Bellwick can't change its hooks "
                  "there and keep them. The file as it is now, comments and all, is kept as "
                  "~/.gemini/settings.json.bellwick.bak.");
        EXPECT_EQ(question.buttons,
                  (std::vector<std::string>{"Rewrite Without Comments", "Cancel"}));
        EXPECT_EQ(gemini.toggle().isChecked(), rewrite);
        EXPECT_EQ(store->geminiAgentEnabled.get(), rewrite);
        if (rewrite) {
            EXPECT_EQ(readFile(backup), commented);
            // Searches the raw text, so both comments must be gone, the outer "mine" as well as
            // the one inside the old group. A double slash inside a string value would fail this
            // too.
            EXPECT_EQ(readFile(file).find("//"), std::string::npos);
            EXPECT_TRUE(shown(gemini.connectedLabel()));
        } else {
            EXPECT_EQ(readFile(file), commented);
            EXPECT_FALSE(fs::exists(backup));
        }
    }
}

TEST_F(AgentsTabTest, AToolThatCannotBeMovedIntoPlaceGivesTheAlertAndChangesNothing) {
    const auto tool = home() / ".bellwick/bin/bellwick-hook";
    write(tool, "the tool of last time");
    write(claudeFile(), "{\"theme\": \"dark\"}\n");
    build();
    // Only the rename onto the tool's path is made to fail, after build() because ui exists from
    // then on. The untouched settings file and the missing backup below show that the switch goes
    // no further once the tool cannot be put in place.
    ui->files.fail(ScriptedFiles::Operation::rename, std::make_error_code(std::errc::io_error),
                   tool);
    click(claude());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Couldn't update agent settings");
    // The text is the path that failed, a colon and the system's message for the I/O error, so the
    // user learns which file was the trouble.
    EXPECT_EQ(alerts.shown[0].informativeText, tool.string() + ": Input/output error");
    EXPECT_FALSE(claude().toggle().isChecked());
    EXPECT_FALSE(store->claudeAgentEnabled.get());
    EXPECT_EQ(readFile(tool), "the tool of last time");
    EXPECT_EQ(readFile(claudeFile()), "{\"theme\": \"dark\"}\n");
    EXPECT_FALSE(fs::exists(claudeFile().string() + ".bellwick.bak"));
}

TEST_F(AgentsTabTest, ClaudeOnConnectsShowsItsEventsAndOffRemovesExactlyWhatWasAdded) {
    // Four-space indentation and no final newline: a layout of the user's own, unlike what a plain
    // JSON writer would give by default.
    const std::string before = "{\n    \"model\": \"opus\"\n}";
    write(claudeFile(), before);
    build();
    click(claude());
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(store->claudeAgentEnabled.get());
    EXPECT_TRUE(shown(claude().connectedLabel()));
    EXPECT_EQ(claude().connectedLabel().text(),
              "Connected \u2014 Bellwick speaks when Claude Code needs you or finishes.");
    EXPECT_FALSE(shown(claude().snippetSection()));
    EXPECT_TRUE(shown(claude().event(0)));
    EXPECT_TRUE(shown(claude().event(1)));
    EXPECT_EQ(claude().event(0).box().title(), "When Claude needs you");
    EXPECT_TRUE(ui->installer("claude").isInstalled());
    // The store's value changes at once, while the saved text follows later. Waiting here makes
    // the next check cover what reached the file.
    letSave();
    EXPECT_EQ(nlohmann::json::parse(storedText())["claudeAgentEnabled"], true) << "saved";

    click(claude());
    EXPECT_FALSE(store->claudeAgentEnabled.get());
    EXPECT_TRUE(shown(claude().snippetSection()));
    // Parsed values are compared, so spacing and key order do not matter, but any key left behind,
    // even an empty "hooks" object, would fail.
    EXPECT_EQ(nlohmann::json::parse(readFile(claudeFile())), nlohmann::json::parse(before));
}

TEST_F(AgentsTabTest, CodexWhoseEntriesWentWhileTheWindowWasClosedSwitchesOffWhenShown) {
    build();
    store->codexAgentEnabled = true;
    // install() gives a value that is false on success, so this asserts that it worked. The hooks
    // must really be there first, or the next line would not be removing anything.
    ASSERT_FALSE(ui->installer("codex").install());
    // Replaces the whole file with a valid object that has no hooks, while the setting stays on.
    // As the page has not been built yet, its first showing has to notice the mismatch, and it
    // does so without an alert because the file itself is readable.
    write(codexFile(), "{}");
    tab();
    EXPECT_FALSE(store->codexAgentEnabled.get());
    EXPECT_FALSE(codex().toggle().isChecked());
    EXPECT_TRUE(shown(codex().snippetSection()));
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(AgentsTabTest, CodexOnShowsTheRestartNote) {
    build();
    click(codex());
    EXPECT_TRUE(store->codexAgentEnabled.get());
    EXPECT_TRUE(shown(*codex().restartNote()));
    EXPECT_TRUE(shown(codex().connectedLabel()));
    EXPECT_TRUE(shown(codex().event(1)));
    EXPECT_TRUE(fs::exists(codexFile()));
}

TEST_F(AgentsTabTest, AnEventSwitchedOffShowsNoBlockAndNoTest) {
    build();
    store->claudeAgentEnabled = true;
    // Event 0 is "needs you" and event 1 is "done", which is why the setting checked below is the
    // one for the done sound.
    auto& event = claude().event(1);
    EXPECT_TRUE(shown(event.block()));
    event.enabled().click();
    EXPECT_FALSE(store->claudeDoneSoundEnabled.get());
    EXPECT_FALSE(shown(event.block()));
    EXPECT_FALSE(shown(event.testButton()));
    // The event's own switch stays when its block goes, since otherwise there would be no way to
    // turn it back on here.
    EXPECT_TRUE(shown(event.enabled()));
}

TEST_F(AgentsTabTest, TestFollowsThePlayRule) {
    build();
    store->claudeAgentEnabled = true;
    // Only Claude's mode is set. Codex's is left at its initial value, so its request also proves
    // that shuffle is the default.
    store->claudeNeedsYouSoundMode = SoundSelectionMode::single;
    claude().event(0).testButton().click();
    store->codexAgentEnabled = true;
    store->codexDoneSoundPaths = {"/a.mp3", "/b.mp3"};
    codex().event(1).testButton().click();
    // Each request carries the mode, the agent's spoken name, the key of the built-in sound and
    // the chosen files. Claude's list is empty because no files were chosen; Codex's keeps the
    // order in which its paths were set.
    EXPECT_EQ(ui->sounds.requests, (std::vector<SoundRequest>{
                                       {"single", "Claude", "claude_needs_you", {}},
                                       {"shuffle", "Codex", "codex_done", {"/a.mp3", "/b.mp3"}}}));
}

TEST_F(AgentsTabTest, FollowsSwitchesMadeElsewhereAtOnce) {
    build();
    tab();
    ASSERT_FALSE(ui->installer("claude").install());
    store->claudeAgentEnabled = true;  // as the tray's Agents item does
    // No events are processed between the write and the checks, so the panel has to react within
    // the setting's own change notification. A queued update would fail here.
    EXPECT_TRUE(claude().toggle().isChecked());
    EXPECT_TRUE(shown(claude().connectedLabel()));
    EXPECT_FALSE(shown(claude().snippetSection()));
    store->claudeAgentEnabled = false;
    EXPECT_FALSE(claude().toggle().isChecked());
    EXPECT_TRUE(shown(claude().snippetSection()));
}

// The switches every agent shares come first, and follow the store both ways.
TEST_F(AgentsTabTest, TheNoticeAndReminderSwitchesLeadThePageAndWriteTheirSettings) {
    build();
    // This name hides the fixture's list of recorded alerts for the rest of the test.
    AgentAlertsSection& alerts = tab().alerts();
    // The members are references, so a write through the case reaches the real setting and the box
    // bound to it.
    struct Case {
        BoundCheckBox& box;
        Setting<bool>& setting;
        const char* name;
        bool initially;
    };
    const Case cases[] = {
        {alerts.notices(), store->showAgentNotifications, "Show a notification", false},
        {alerts.reminders(), store->remindWhenAgentWaits,
         "Remind me when an agent has waited a minute", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box.text(), c.name);
        EXPECT_EQ(c.box.isChecked(), c.initially);
        c.box.setFocus();
        // The space key goes through the widget's keyboard handling instead of click(). For the
        // first case the setting runs false, true by the key, and false again by the direct write;
        // the second case runs the opposite way.
        QTest::keyClick(&c.box, Qt::Key_Space);
        EXPECT_EQ(c.setting.get(), !c.initially);
        c.setting = c.initially;
        EXPECT_EQ(c.box.isChecked(), c.initially) << "a write from elsewhere moves it";
    }
    EXPECT_EQ(alerts.reminders().accessibleDescription(), AgentAlertsSection::reminderNote);
    // Both positions are mapped to the page first, since y values relative to different parents
    // cannot be compared.
    EXPECT_LT(alerts.mapTo(&tab(), QPoint()).y(), claude().toggle().mapTo(&tab(), QPoint()).y());
}

TEST_F(AgentsTabTest, ASymlinkedSettingsFileStaysALinkAndAReadOnlyOneIsReported) {
    write(temp / "dotfiles/claude.json", "{\"theme\": \"dark\"}");
    fs::create_directories(claudeFile().parent_path());
    // The folder must exist before the link is made in it. The link's path is what the switch
    // works on, and moving a new file onto that path would replace the link and cut the user's
    // dotfiles off.
    fs::create_symlink(temp / "dotfiles/claude.json", claudeFile());
    build();
    click(claude());
    EXPECT_TRUE(fs::is_symlink(claudeFile()));
    auto linked = nlohmann::json::parse(readFile(temp / "dotfiles/claude.json"));
    EXPECT_EQ(linked["theme"], "dark");
    EXPECT_TRUE(linked["hooks"].contains("Stop")) << "the link's target holds the hooks";

    // Root ignores the permission bits set below, so the second half would not fail as expected.
    // The symlink checks above have already run by then.
    if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
    write(codexFile(), "{\"hooks\": {}}");
    // Write permission is taken from the folder and not from the file, because creating a new file
    // beside the old one and renaming it both need a writable folder.
    fs::permissions(codexFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    click(codex());
    // Restored before any assertion, since a failing ASSERT returns at once and would leave a
    // folder that the clean-up cannot empty.
    fs::permissions(codexFile().parent_path(), fs::perms::owner_all);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_FALSE(store->codexAgentEnabled.get());
    EXPECT_EQ(readFile(codexFile()), "{\"hooks\": {}}");
}

TEST_F(AgentsTabTest, KeyboardReachesTheSwitchesInOrderAndSpaceFlipsThem) {
    build();
    tab().activateWindow();
    claude().toggle().setFocus();
    QTest::keyClick(&claude().toggle(), Qt::Key_Space);
    EXPECT_TRUE(store->claudeAgentEnabled.get());
    EXPECT_TRUE(ui->installer("claude").isInstalled());
    // Tab goes on through Claude's events to the Codex switch, in the order they are shown.
    QWidget* w = &claude().toggle();
    std::vector<QWidget*> order;
    // The focus chain is a ring and has no end, so the count of 40 stops the walk if the Codex
    // switch is never met. The assertion after the loop tells the two endings apart.
    for (int i = 0; i < 40 && w != &codex().toggle(); ++i) {
        w = w->nextInFocusChain();
        // The chain also holds hidden widgets and ones that Tab skips, hence the filter. The Codex
        // switch is tested after the step onto it, so it ends up last in the list and takes part
        // in the order check.
        if (w->isVisibleTo(&tab()) && (w->focusPolicy() & Qt::TabFocus)) order.push_back(w);
    }
    ASSERT_EQ(w, &codex().toggle());
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], claude().event(0).disclosure()) << "the section's folding title";
    EXPECT_EQ(order[1], &claude().event(0).enabled());
    // Equal heights are allowed, because controls in one row share a y position.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(order[i - 1]->mapTo(&tab(), QPoint()).y(), order[i]->mapTo(&tab(), QPoint()).y())
            << "top to bottom";
}

// Two agents on, their events' blocks built as the tab showed them: Tab walks the whole page
// top to bottom, every control once, and each one it reaches is scrolled into view.
TEST_F(AgentsTabTest, WithTwoAgentsOnTabWalksThePageInScreenOrder) {
    build();
    // The files are set up before the switches go on, and both come before the first tab() call
    // below, so the page finds switch and file in agreement and keeps both agents on.
    ASSERT_FALSE(ui->installer("claude").install());
    ASSERT_FALSE(ui->installer("codex").install());
    store->claudeAgentEnabled = true;
    store->codexAgentEnabled = true;
    store->codexDoneSoundMode = SoundSelectionMode::single;
    // Lower than the 700 px the page starts with, so more of it lies outside the viewport and the
    // scrolling check at the end has something to prove.
    tab().resize(600, 500);
    tab().activateWindow();
    QApplication::processEvents();
    auto walk = tabWalk(tab(), &tab().alerts().notices());
    auto all = reachable(tab());
    EXPECT_EQ(walk.size(), all.size()) << "every control once: " << spokenNames(walk);
    EXPECT_EQ(outOfScreenOrder(tab(), walk).join(", ").toStdString(), "");
    // Stops the test before the fixed indices below could run past the end of a short walk.
    ASSERT_GT(walk.size(), 20u);
    EXPECT_EQ(walk[1], &tab().alerts().reminders());
    EXPECT_EQ(walk[2], &claude().toggle());
    EXPECT_EQ(walk[3], claude().event(0).disclosure());
    EXPECT_EQ(walk[4], &claude().event(0).enabled());
    EXPECT_EQ(walk.back()->window(), &tab());

    // Switching an event off and on again keeps its block in place.
    claude().event(0).enabled().click();
    claude().event(0).enabled().click();
    QApplication::processEvents();
    // The walk is taken anew, as a block that was rebuilt or moved to the end of the focus chain
    // would only show up in a fresh one.
    EXPECT_EQ(
        outOfScreenOrder(tab(), tabWalk(tab(), &tab().alerts().notices())).join(", ").toStdString(),
        "");

    tab().alerts().notices().setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < walk.size(); ++i) {
        // The key goes to whichever widget has the focus now, as a real press would. The earlier
        // walk only supplies how many presses to make.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        // Mapped to the viewport and not to the page's content, so the rectangle reflects how far
        // the page has scrolled. Touching the visible area is enough, since a tall control may not
        // fit whole.
        const QRect place(focused->mapTo(tab().viewport(), QPoint()), focused->size());
        EXPECT_TRUE(tab().viewport()->rect().intersects(place))
            << focused->accessibleName().toStdString() << " at y " << place.y();
    }
}

TEST_F(AgentsTabTest, Screenshots) {
    build();
    // Hands over a maker instead of a widget, so the page is built from the store as it stands
    // when the picture is taken. That is what lets one lambda serve both the off and the on state.
    auto shoot = [this](const std::string& name) {
        saveScreenshots(name, [this] {
            auto t = std::make_unique<AgentsTab>(services());
            t->resize(600, 1500);
            t->show();
            QApplication::processEvents();
            return std::unique_ptr<QWidget>(std::move(t));
        });
    };
    shoot("agents-tab-off");
    ASSERT_FALSE(ui->installer("claude").install());
    ASSERT_FALSE(ui->installer("codex").install());
    store->claudeAgentEnabled = true;
    store->codexAgentEnabled = true;
    store->codexDoneSoundMode = SoundSelectionMode::single;
    shoot("agents-tab-on");
}

// The switch for the spoken name: off by default, bound to its setting both ways, named for a
// screen reader, on the keyboard's walk, and pictured where the page shows it.
TEST_F(AgentsTabTest, TheProjectNameSwitchFollowsItsSettingAndIsPictured) {
    build();
    QCheckBox& box = tab().sayProjectName();
    EXPECT_FALSE(box.isChecked());
    // Falls back to the box's text because Qt reads that out for a check box with no accessible
    // name of its own.
    EXPECT_EQ(box.accessibleName().isEmpty() ? box.text() : box.accessibleName(),
              QStringLiteral("Say the project's name after the sound"));
    box.click();
    EXPECT_TRUE(store->sayProjectName());
    store->sayProjectName = false;
    EXPECT_FALSE(box.isChecked());
    EXPECT_TRUE(box.focusPolicy() & Qt::TabFocus);
    const auto walk = tabWalk(tab(), &claude().toggle());
    EXPECT_NE(std::find(walk.begin(), walk.end(), &box), walk.end()) << spokenNames(walk);

    store->sayProjectName = true;
    saveScreenshots("agents-tab-project-names", [this] {
        auto t = std::make_unique<AgentsTab>(services());
        t->resize(600, 700);
        t->show();
        // The 200 px vertical margin brings in the surroundings of the box and not just its edge.
        // It follows show(), since scrolling depends on a layout.
        t->ensureWidgetVisible(&t->sayProjectName(), 0, 200);
        QApplication::processEvents();
        return std::unique_ptr<QWidget>(std::move(t));
    });
}

}  // namespace
}  // namespace bellwick::test

namespace bellwick::test {
namespace {

// The agents after Claude Code and Codex are sections like Claude Code's: each switch writes and
// removes exactly its own file, shows its events while on and its snippet while off. One without
// a "needs you" event offers "done" only, and says why.
TEST_F(AgentsTabTest, EveryOtherAgentIsASectionOfItsOwn) {
    // The index must match the agent's place in the table, and the pointer to member lets one loop
    // read a different setting for each row. A null onlyDone stands for an agent with both events.
    const struct {
        std::size_t index;
        const char* name;
        const char* toggle;
        const char* file;
        Setting<bool> SettingsStore::*enabled;
        bool note;
        const char* firstEvent;  // the title of its first event's section
        const char* onlyDone;    // why it has no "needs you"; none when it has one
    } agents[] = {
        {2, "gemini", "Enable voice for Gemini CLI", ".gemini/settings.json",
         &SettingsStore::geminiAgentEnabled, true, "When Gemini CLI needs you", nullptr},
        {3, "qwen", "Enable voice for Qwen Code", ".qwen/settings.json",
         &SettingsStore::qwenAgentEnabled, false, "When Qwen Code needs you", nullptr},
        {4, "copilot", "Enable voice for GitHub Copilot CLI", ".copilot/hooks/bellwick.json",
         &SettingsStore::copilotAgentEnabled, false, "When Copilot CLI needs you", nullptr},
        {5, "opencode", "Enable voice for OpenCode", ".config/opencode/plugins/bellwick.js",
         &SettingsStore::opencodeAgentEnabled, true, "When OpenCode needs you", nullptr},
        {6, "droid", "Enable voice for Factory Droid", ".factory/hooks.json",
         &SettingsStore::droidAgentEnabled, true, "When Droid needs you", nullptr},
        {7, "kilo", "Enable voice for Kilo CLI", ".config/kilo/plugins/bellwick.js",
         &SettingsStore::kiloAgentEnabled, true, "When Kilo CLI needs you", nullptr},
        {8, "pi", "Enable voice for pi", ".pi/agent/extensions/bellwick.js",
         &SettingsStore::piAgentEnabled, true, "When pi finishes",
         "pi never stops to ask for permission, so there is no \"needs you\" moment: Bellwick "
         "speaks when it finishes."},
        {9, "cline", "Enable voice for Cline CLI", ".cline/hooks/TaskComplete",
         &SettingsStore::clineAgentEnabled, true, "When Cline CLI finishes",
         "Cline CLI tells its hooks when a task is done, not when it waits for your approval: "
         "Bellwick speaks when it finishes."},
    };
    build();
    for (const auto& a : agents) {
        SCOPED_TRACE(a.toggle);
        AgentPanel& agent = tab().agent(static_cast<int>(a.index));
        EXPECT_EQ(agent.toggle().text(), a.toggle);
        EXPECT_TRUE(shown(agent.snippetSection()));
        EXPECT_EQ(agent.snippet().text().toStdString(), ui->installer(a.name).hooksSnippet());
        click(agent);
        EXPECT_TRUE((*store.*a.enabled)());
        EXPECT_TRUE(fs::exists(home() / a.file));
        EXPECT_TRUE(shown(agent.connectedLabel()));
        EXPECT_TRUE(shown(agent.event(0)));
        EXPECT_EQ(agent.event(0).box().title(), a.firstEvent);
        // Gemini has no such explanation and so two events; pi has one and so a single event.
        EXPECT_EQ(agent.eventCount(), a.onlyDone ? 1 : 2);
        // The null test comes first, so an agent without a note counts as showing none and is not
        // dereferenced.
        EXPECT_EQ(agent.restartNote() != nullptr && shown(*agent.restartNote()), a.note);
        // Must stop the test on a mismatch, because the lines below dereference the note.
        ASSERT_EQ(agent.onlyDoneNote() != nullptr, a.onlyDone != nullptr);
        if (a.onlyDone) {
            EXPECT_TRUE(shown(*agent.onlyDoneNote()));
            EXPECT_EQ(agent.onlyDoneNote()->text(), a.onlyDone);
        }
        click(agent);
        EXPECT_FALSE((*store.*a.enabled)());
        EXPECT_TRUE(shown(agent.snippetSection()));
        if (a.onlyDone) {
            EXPECT_TRUE(shown(*agent.onlyDoneNote())) << "it says what turning it on gives";
        }
    }
    // These files belong to Bellwick alone and are deleted when the switch goes off. The two read
    // below are shared with the agent, so they stay behind as an empty object, even though the
    // switch created them here.
    for (const char* file : {".copilot/hooks/bellwick.json", ".config/opencode/plugins/bellwick.js",
                             ".config/kilo/plugins/bellwick.js", ".pi/agent/extensions/bellwick.js",
                             ".cline/hooks/TaskComplete"})
        EXPECT_FALSE(fs::exists(home() / file)) << file;
    EXPECT_EQ(readFile(home() / ".factory/hooks.json"), "{}\n");
    EXPECT_EQ(readFile(home() / ".gemini/settings.json"), "{}\n");
    EXPECT_FALSE(fs::exists(claudeFile())) << "the others are left alone";
}

// While the window was closed, the user's files changed under the agents that are on and follow
// their files: showing the tab brings each switch in line with its file, as the launch does.
TEST_F(AgentsTabTest, AgentsWhoseFilesChangedWhileTheWindowWasClosedFollowThemWhenShown) {
    const struct {
        std::size_t index;
        const char* name;
        const char* key;
        const char* file;
        Setting<bool> SettingsStore::*enabled;
        const char* emptied;  // the file without Bellwick's entries
        const char* broken;   // a file that cannot be parsed; none for a file of Bellwick's own
    } agents[] = {
        {2, "gemini", "geminiAgentEnabled", ".gemini/settings.json",
         &SettingsStore::geminiAgentEnabled, "{\"theme\": \"dark\"}", "{ \"hooks\": "},
        {3, "qwen", "qwenAgentEnabled", ".qwen/settings.json", &SettingsStore::qwenAgentEnabled,
         "{}", "[1,"},
        {4, "copilot", "copilotAgentEnabled", ".copilot/hooks/bellwick.json",
         &SettingsStore::copilotAgentEnabled, "", nullptr},
        {5, "opencode", "opencodeAgentEnabled", ".config/opencode/plugins/bellwick.js",
         &SettingsStore::opencodeAgentEnabled, "", nullptr},
        {6, "droid", "droidAgentEnabled", ".factory/hooks.json", &SettingsStore::droidAgentEnabled,
         "{\"Stop\": []}", "{ \"Stop\": "},
        {7, "kilo", "kiloAgentEnabled", ".config/kilo/plugins/bellwick.js",
         &SettingsStore::kiloAgentEnabled, "", nullptr},
        {8, "pi", "piAgentEnabled", ".pi/agent/extensions/bellwick.js",
         &SettingsStore::piAgentEnabled, "", nullptr},
        {9, "cline", "clineAgentEnabled", ".cline/hooks/TaskComplete",
         &SettingsStore::clineAgentEnabled, "", nullptr},
    };
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken files" : "emptied files");
        // Another launch on the same HOME.
        tab_.reset();
        // Torn down from user to used: the page first, then its services, the store and the
        // defaults beneath it. The temporary home is kept, so the second pass starts from the
        // settings and files the first one left. On the first pass there is nothing yet to
        // destroy.
        ui.reset();
        store.reset();
        defaults.reset();
        build();
        for (const auto& a : agents) {
            (*store.*a.enabled) = true;
            ASSERT_FALSE(ui->installer(a.name).install()) << a.name;
            // A file of Bellwick's own has no broken variant and stays as installed, which makes
            // these agents the control group of the second pass.
            if (broken && !a.broken) continue;
            write(home() / a.file, broken ? a.broken : a.emptied);
        }
        // The first showing of this launch, and the moment at which the switches are compared with
        // the files.
        tab();
        letSave();
        const auto stored = nlohmann::json::parse(storedText());
        std::vector<std::string> reported;
        for (const auto& a : agents) {
            SCOPED_TRACE(a.name);
            AgentPanel& agent = tab().agent(static_cast<int>(a.index));
            EXPECT_EQ(agent.toggle().isChecked(), (*store.*a.enabled)());
            EXPECT_EQ(shown(agent.snippetSection()), !(*store.*a.enabled)());
            if (broken && !a.broken) {
                EXPECT_TRUE((*store.*a.enabled)()) << "an intact file keeps its agent on";
                EXPECT_TRUE(agent.installed());
                continue;
            }
            EXPECT_EQ(readFile(home() / a.file), broken ? a.broken : a.emptied)
                << "the user's file is left as it is";
            if (broken) {
                // What could not be read is not taken as gone: the switch stays, and says why.
                EXPECT_TRUE((*store.*a.enabled)());
                reported.push_back(std::string("Your ~/") + a.file +
                                   " isn't valid JSON. Open it, fix the syntax error, then try "
                                   "again.");
                continue;
            }
            // Nothing of Bellwick's can be seen in the file: the switch goes off and is saved.
            EXPECT_FALSE((*store.*a.enabled)());
            // A missing key reads as true, so a switch that went off in memory but was never saved
            // fails here.
            EXPECT_EQ(stored.value(a.key, true), false);
        }
        std::vector<std::string> alerted;
        for (const auto& alert : alerts.shown) alerted.push_back(alert.informativeText);
        // Compares the alerts in table order. The broken pass expects three, for gemini, qwen and
        // droid; the emptied pass expects none, since a switch that goes off by itself is not
        // announced.
        EXPECT_EQ(alerted, reported);
        alerts.shown.clear();
    }
}

// An agent added as a row of the table gets its section, its switch writes and removes its
// file, and showing the tab brings it in line with its file: nothing but the row is needed.
TEST_F(AgentsTabTest, ASeventhAgentsRowIsASectionOfItsOwn) {
    // Takes the place of build(), because the store must be of the kind that knows the extra
    // setting. The store refers to these defaults, so they are made first and outlive it.
    defaults = std::make_unique<JsonFileDefaults>(files, defaultsFile());
    SeventhAgentStore seventhStore(
        SettingsPorts{*defaults, counting, loginItem, presence, files, Resources{temp / "share"}});
    // Hides the fixture's services() for this test. It is declared after the store and before the
    // pages, so it is destroyed after them and before the store.
    UiTestServices services(seventhStore, counting, alerts, temp.path(), tableWithSeventhAgent());
    const fs::path file = home() / ".seventh/hooks/bellwick.json";
    {
        // The inner scope ends this page before the file is removed, which is what makes the
        // removal happen with the window closed.
        AgentsTab tab(services.services());
        tab.resize(600, 700);
        tab.show();
        QApplication::processEvents();
        // After every agent of the application's.
        const int last = int(agentTable().size());
        // The extra agent's index equals the size of the application's own table: with ten rows it
        // sits at 10 and the page counts 11.
        ASSERT_EQ(tab.agentCount(), last + 1);
        AgentPanel& agent = tab.agent(last);
        EXPECT_EQ(agent.header().box().title(), "Seventh Agent");
        EXPECT_EQ(agent.toggle().text(), "Enable voice for Seventh Agent");
        EXPECT_EQ(agent.snippet().text().toStdString(),
                  services.installer("seventh").hooksSnippet());
        click(agent);
        EXPECT_TRUE(seventhStore.seventhAgentEnabled());
        // The file is the snippet itself, byte for byte, as it belongs wholly to Bellwick.
        EXPECT_EQ(readFile(file), services.installer("seventh").hooksSnippet());
        EXPECT_TRUE(shown(agent.connectedLabel()));
        EXPECT_EQ(agent.event(0).box().title(), "When Seventh Agent needs you");
        EXPECT_TRUE(shown(agent.event(1)));
        agent.event(0).testButton().click();
        EXPECT_EQ(services.sounds.keys(), std::vector<std::string>{"seventh_needs_you"});
    }
    // Gone while the window was closed: the next showing turns it off.
    fs::remove(file);
    // A second page on the same store and services, where the setting is still on although its
    // file has gone.
    AgentsTab again(services.services());
    again.show();
    QApplication::processEvents();
    const int last = int(agentTable().size());
    EXPECT_FALSE(seventhStore.seventhAgentEnabled());
    EXPECT_FALSE(again.agent(last).toggle().isChecked());
    EXPECT_TRUE(shown(again.agent(last).snippetSection()));
    EXPECT_TRUE(alerts.shown.empty());
}

}  // namespace
}  // namespace bellwick::test

namespace bellwick::test {
namespace {

// The other machines set up with `bellwick remote add`: each one its row with its agents, its
// forwarding and its last event, named for a screen reader; kept current as they speak; the
// command that adds one, selectable, reached from the keyboard.
TEST_F(AgentsTabTest, RemoteHostsListsEachHostAsItSpeaksAndTheCommandThatAddsOne) {
    build();
    std::vector<RemoteHostState> hosts;
    std::function<void()> spoke;
    // Set before the first tab() call, so the page is built against this source. The lambda reads
    // the local list by reference, and later edits to it are seen on the next request.
    services().remoteHosts = [&] { return hosts; };
    // Keeps the page's observer so the test can call it in place of a real event. The returned
    // handle stands for the subscription, and letting go of it does nothing here.
    services().onRemoteHostSpoke = [&](std::function<void()> observer) -> std::shared_ptr<void> {
        spoke = std::move(observer);
        return std::make_shared<int>(0);
    };
    RemoteHostsSection& section = tab().remoteHosts();
    EXPECT_EQ(section.box().title(), "Remote hosts");
    EXPECT_TRUE(section.hostRows().empty());
    EXPECT_EQ(section.command().text(), "bellwick remote add HOST");
    EXPECT_EQ(section.command().view().accessibleName(), "Command that adds a remote host");
    EXPECT_TRUE(section.command().view().isReadOnly());

    hosts = {{"buildbox", "Claude Code, Codex", "forwarding set up",
              "3 minutes ago: Claude Code finished (shop)", true},
             {"me@devbox", "none", "forwarding not included in ~/.ssh/config", "never", false}};
    // Calling an empty std::function throws, so the test stops here if the page never subscribed.
    ASSERT_TRUE(spoke);
    spoke();
    QApplication::processEvents();
    ASSERT_EQ(section.hostRows().size(), 2U);
    QLabel* first = section.hostRows()[0];
    EXPECT_TRUE(shown(*first));
    EXPECT_EQ(first->text(), "buildbox");
    EXPECT_EQ(section.stateOf(0).text(), first->accessibleDescription());
    // The state, as shown and as spoken, joins the agents, the forwarding and the last event with
    // middle dots, and puts "last event: " before the third.
    EXPECT_EQ(first->accessibleDescription(),
              "Claude Code, Codex \u00b7 forwarding set up \u00b7 last event: 3 minutes ago: "
              "Claude Code finished (shop)");
    EXPECT_EQ(section.hostRows()[1]->text(), "me@devbox");

    // One host fewer: its row goes, the other stays where it was.
    hosts.pop_back();
    // No events are processed before the count is checked, so the row must leave the list within
    // the call itself.
    spoke();
    EXPECT_EQ(section.hostRows().size(), 1U);
    // Compares pointers: the remaining row has to be the same label, not a new one with equal
    // text, or keyboard and screen reader users would lose their place.
    EXPECT_EQ(section.hostRows()[0], first);

    // The command is a stop of the keyboard's walk, in screen order.
    tab().activateWindow();
    const auto walk = tabWalk(tab(), &tab().alerts().notices());
    EXPECT_NE(std::find(walk.begin(), walk.end(), &section.command().view()), walk.end())
        << spokenNames(walk);
    EXPECT_EQ(outOfScreenOrder(tab(), walk).join(", ").toStdString(), "");

    saveScreenshots("agents-tab-remote-hosts", [&] {
        auto t = std::make_unique<AgentsTab>(services());
        t->resize(600, 1500);
        t->show();
        QApplication::processEvents();
        // Comes after the events are processed, because the section has no final position to
        // scroll to until the layout is done.
        t->ensureWidgetVisible(&t->remoteHosts());
        return std::unique_ptr<QWidget>(std::move(t));
    });
}

}  // namespace
}  // namespace bellwick::test

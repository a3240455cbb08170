/*
 * Shows the real announcement box and checks its texts, its answers and how it copes with an emoji
 * the fonts lack. A modal box blocks its caller, so a timer queued beforehand inspects and closes
 * it from inside its own event loop. The font test works in two stages: the first run starts the
 * same program again for each set of fonts, and an environment variable tells the child which set
 * it has and so what to expect.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "qt/Alerts.h"
#include "qt/DrawableText.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

// Runs the real modal box and, from inside its loop, looks at it and ends it.
std::size_t runAndAnswer(const Alert& alert, const std::function<void(QMessageBox&)>& answer,
                         QMessageBox** seen) {
    // Must be queued before run(), which does not return until the box has ended. For the same
    // reason the captured references are still valid when the timer fires. The answer callback has
    // to end the box, otherwise run() goes on waiting.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // Matched by object name, so that another top-level box is not answered by mistake.
            if (box && box->isVisible() && box->objectName().toStdString() == alert.id) {
                *seen = box;
                answer(*box);
                return;
            }
        }
    });
    return MessageBoxAlerts().run(alert);
}

TEST(AlertsTest, TheAnnouncementBoxHasItsTextsAndButtonsInOrder) {
    ensureWidgetApplication();
    const Alert alert = Application::agentAnnouncement();
    struct Case {
        const char* click;  // nullptr: Escape
        std::size_t answer;
    };
    // Results are positions in the alert's list of buttons. Escape is expected to give 1, the same
    // as "Maybe Later", so dismissing the box counts as putting it off and not as agreeing.
    for (auto c : {Case{"Open Settings", 0}, Case{"Maybe Later", 1}, Case{nullptr, 1}}) {
        SCOPED_TRACE(c.click ? c.click : "Escape");
        QMessageBox* seen = nullptr;
        // The texts are copied out while the box is open. Afterwards `seen` serves merely to tell
        // whether it was found and must not be dereferenced.
        QString text, informative, defaultButton;
        QStringList buttons;
        auto answer = runAndAnswer(
            alert,
            [&](QMessageBox& box) {
                text = box.text();
                informative = box.informativeText();
                defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
                for (auto* b : box.buttons()) buttons << b->text();
                if (!c.click) {
                    // reject() is what QDialog itself calls for the Escape key.
                    box.reject();
                    return;
                }
                for (auto* b : box.buttons())
                    if (b->text() == c.click) b->click();
            },
            &seen);
        ASSERT_NE(seen, nullptr) << "found by its object name";
        EXPECT_EQ(answer, c.answer);
        // As the fonts can draw them: the emoji needs a colour emoji font.
        EXPECT_EQ(text, drawableText(QString::fromStdString(alert.message)));
        EXPECT_EQ(informative, drawableText(QString::fromStdString(alert.informativeText)));
        EXPECT_EQ(defaultButton, "Open Settings");
        EXPECT_TRUE(buttons.contains("Open Settings") && buttons.contains("Maybe Later"));
    }
}

namespace fs = std::filesystem;

const fs::path kTextFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Runs the test once more in a process whose fontconfig knows only the given fonts, as a
// desktop with just those installed (fontconfig reads its fonts once per process, and Qt 6.4
// falls back to no font an application adds itself).
int rerunWithFonts(const TempDir& dir, const std::string& name, const std::vector<fs::path>& fonts,
                   std::string& output) {
    // The links give fontconfig a folder with exactly the wanted fonts, and the cache folder
    // beside it keeps this run apart from the user's own font cache.
    fs::create_directories(dir / "fonts");
    for (const auto& font : fonts) fs::create_symlink(font, dir / "fonts" / font.filename());
    const auto config =
        dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                    (dir / "fonts").string() + "</dir><cachedir>" +
                                    (dir / "cache").string() + "</cachedir></fontconfig>\n");
    // The running test's own name becomes the filter, so the child repeats this one test and a
    // renamed test needs no change here.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // BELLWICK_TEST_FONTS both names the set of fonts and stops the child from starting children
    // of its own. The paths stand in single quotes, so they must not contain one.
    const std::string command = "BELLWICK_TEST_FONTS=" + name + " FONTCONFIG_FILE='" +
                                config.string() + "' '" +
                                fs::read_symlink("/proc/self/exe").string() + "' --gtest_filter='" +
                                test->test_suite_name() + "." + test->name() + "' >'" +
                                (dir / "run.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "run.log");
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A command that did not exit normally gives -1, which cannot be mistaken for a real exit
    // status, as those are not negative.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ShownTexts {
    QString title, text, informative;
};

// Opens the announcement, copies its texts and dismisses it. The strings are held by value and so
// outlast the box.
ShownTexts shownAnnouncement() {
    ShownTexts shown;
    QMessageBox* seen = nullptr;
    runAndAnswer(
        Application::agentAnnouncement(),
        [&](QMessageBox& box) {
            shown = {box.windowTitle(), box.text(), box.informativeText()};
            box.reject();
        },
        &seen);
    return shown;
}

TEST(AlertsTest, AnEmojiNoFontCanDrawIsLeftOutAndShownWhereAFontCanDrawIt) {
    const fs::path textFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const fs::path emojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    const char* fonts = std::getenv("BELLWICK_TEST_FONTS");
    // No variable means this is the outer run, which shows no box: it starts a child for each set
    // of fonts and returns before the checks below.
    if (!fonts) {
        ASSERT_TRUE(fs::exists(textFont)) << "needs fonts-dejavu-core (scripts/deps.sh test)";
        ASSERT_TRUE(fs::exists(emojiFont)) << "needs fonts-noto-color-emoji (scripts/deps.sh test)";
        for (const auto& [name, files] : {std::pair{"text", std::vector{textFont}},
                                          {"emoji", std::vector{textFont, emojiFont}}}) {
            SCOPED_TRACE(name);
            TempDir dir;
            std::string output;
            EXPECT_EQ(rerunWithFonts(dir, name, files, output), 0) << output;
            // An exit status of 0 can also come from a run whose filter matched nothing, so the
            // summary line must show that one test did pass.
            EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        }
        return;
    }
    ensureWidgetApplication();
    const QString party = QString::fromUtf8("\xF0\x9F\x8E\x89");
    const QString title = "New: Voice for Coding Agents";
    const auto shown = shownAnnouncement();
    // Dash and arrow are DejaVu's own: they stay either way.
    EXPECT_EQ(shown.informative.toStdString(), Application::agentAnnouncement().informativeText);

    if (std::string(fonts) == "emoji") {
        // Confirms that the child really sees the fonts it was given; otherwise the checks that
        // follow would prove nothing. The text run does the opposite check below.
        ASSERT_TRUE(fontsCanDraw(party));
        EXPECT_EQ(shown.title, title + " " + party);
        EXPECT_EQ(shown.text, title + " " + party);
        EXPECT_EQ(drawableText("a " + party + " b"), "a " + party + " b");
        return;
    }
    ASSERT_FALSE(fontsCanDraw(party)) << "DejaVu Sans alone has no party popper";
    EXPECT_EQ(shown.title, title) << "the window manager draws the title from the same fonts";
    EXPECT_EQ(shown.text, title);
    struct Case {
        const char* given;
        const char* shown;
    };
    // Leaving out an emoji also takes the spacing it would strand: "a", emoji, "b" would keep two
    // spaces but must read "a b", and at either end or beside a line break the space goes too. In
    // "ok", thumb, "!" the single space before the emoji stays. The last case has doubled and
    // outer spaces but nothing to leave out, and must come back unchanged.
    const Case cases[] = {
        {"Done \xF0\x9F\x8E\x89", "Done"},
        {"\xF0\x9F\x8E\x89 Done", "Done"},
        {"a \xF0\x9F\x8E\x89 b", "a b"},
        {"Done \xF0\x9F\x8E\x89\n next", "Done\nnext"},
        // A cluster goes whole: a skin tone, a family joined by zero-width joiners.
        {"ok \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", "ok !"},
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 family",
         "family"},
        // What a font draws, and letters whatever the fonts (a name must read as given).
        {"caf\xC3\xA9 \xE2\x80\x94 \xE2\x86\x92 Agents",
         "caf\xC3\xA9 \xE2\x80\x94 \xE2\x86\x92 Agents"},
        {"~/\xE6\x97\xA5\xE6\x9C\xAC/a.wav", "~/\xE6\x97\xA5\xE6\x9C\xAC/a.wav"},
        {"  plain  text ", "  plain  text "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawableText(QString::fromUtf8(c.given)).toStdString(), c.shown) << c.given;
}

}  // namespace
}  // namespace bellwick::test

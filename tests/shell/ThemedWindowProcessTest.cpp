#include <gtest/gtest.h>

#include <QHash>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "AccessibleApp.h"
#include "support/QtLoop.h"
#include "support/ui/WidgetApplication.h"
#include "ui/controls/TextStyle.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A desktop's theme as a user sets it: GTK's platform theme with the theme chosen in the GTK
// settings a desktop writes, or qt6ct with its dark colour scheme.
struct Theme {
    const char* name;
    const char* platformTheme;
    const char* gtkTheme;  // empty: qt6ct's configuration
    bool dark;
};

struct ThemeCase {
    Theme theme;
    int scale;
};

std::ostream& operator<<(std::ostream& out, const ThemeCase& c) {
    return out << c.theme.name << " x" << c.scale;
}

// The text of a label as drawn: its background is the colour most of its pixels have, its text
// the pixel furthest from that.
struct Drawn {
    QColor text, background;
    double contrast = 0;
};

Drawn drawnText(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
    Drawn drawn;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            drawn.background = QColor::fromRgb(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = TextStyle::contrastRatio(QColor::fromRgb(it.key()), drawn.background);
        if (c > drawn.contrast) {
            drawn.contrast = c;
            drawn.text = QColor::fromRgb(it.key());
        }
    }
    return drawn;
}

// The colour a box is filled with, as drawn: of the pixels in `box` unlike the `background`, the
// colour most of them have.
QColor drawnFill(const QImage& image, const QRect& box, const QColor& background) {
    QHash<QRgb, int> counts;
    const QRect inside = box & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (TextStyle::contrastRatio(image.pixelColor(x, y), background) > 1.5)
                ++counts[image.pixel(x, y)];
    QRgb fill = background.rgb();
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            fill = it.key();
        }
    return QColor::fromRgb(fill);
}

// The real bellwick under the themes of real desktops, at scale 1 and 2: every tab is pictured
// into <build>/screenshots/themed-<theme>-x<scale>-<tab>.png, and every text on it, secondary
// text, footers and captions among them, measured from those pixels.
class ThemedWindowProcessTest : public ::testing::TestWithParam<ThemeCase> {
  protected:
    void SetUp() override {
        ensureWidgetApplication();
        app = std::make_unique<AccessibleApp>(QSize(1280, 800) * GetParam().scale);
        session = &app->session;
        a11y = &app->a11y;
        BELLWICK_REQUIRE_ACCESSIBLE_APP(*app);
    }

    void applyTheme() {
        const Theme& theme = GetParam().theme;
        auto& env = session->extraEnvironment;
        env["QT_QPA_PLATFORMTHEME"] = theme.platformTheme;
        env["QT_SCALE_FACTOR"] = std::to_string(GetParam().scale);
        env["GSETTINGS_BACKEND"] = "memory";
        const fs::path config = session->home() / ".config";
        if (*theme.gtkTheme) {
            fs::create_directories(config / "gtk-3.0");
            std::ofstream(config / "gtk-3.0/settings.ini")
                << "[Settings]\ngtk-theme-name=" << theme.gtkTheme
                << "\ngtk-application-prefer-dark-theme=" << (theme.dark ? 1 : 0) << "\n";
        } else {
            fs::create_directories(config / "qt6ct");
            fs::copy_file(fs::path(BELLWICK_SOURCE_DIR) / "tests/ui/themes/qt6ct/qt6ct.conf",
                          config / "qt6ct/qt6ct.conf", fs::copy_options::overwrite_existing);
        }
    }

    // What a user sees of the window: the texts and check boxes on screen, each with its
    // rectangle (cut to the lists and pages that scroll them; those half out of sight left out).
    struct Shown {
        QString role, name;
        QRect rect;
        bool checked = false;
    };
    void collect(const AccessibleRef& node, QRect clip, std::vector<Shown>& out, int depth = 24) {
        // What is disabled (the volume row while muted) may be dimmer.
        if (!a11y->has(node, AtspiState::showing) || !a11y->has(node, AtspiState::sensitive))
            return;
        const QString role = a11y->roleName(node);
        const QRect rect = a11y->extents(node);
        if (role == QStringLiteral("layered pane") || role == QStringLiteral("list")) clip &= rect;
        static const QStringList texts{QStringLiteral("label"), QStringLiteral("link"),
                                       QStringLiteral("list item"), QStringLiteral("check box"),
                                       QStringLiteral("spin box")};
        if (texts.contains(role)) {
            const QString name = a11y->name(node);
            if (!name.isEmpty() && !rect.isEmpty() && clip.contains(rect))
                out.push_back({role, name, rect, a11y->has(node, AtspiState::checked)});
            if (role != QStringLiteral("check box")) return;
        }
        if (depth > 0)
            for (const auto& child : a11y->children(node)) collect(child, clip, out, depth - 1);
    }

    // The texts measured, by name.
    QStringList checkShown(const AccessibleRef& window, const std::string& name);
    // Gives `control` the keyboard focus, which scrolls the page to it.
    void focus(const AccessibleRef& control) {
        ASSERT_TRUE(a11y->grabFocus(control));
        ASSERT_TRUE(runQtLoopUntil([&] { return a11y->has(control, AtspiState::focused); }));
    }

    std::unique_ptr<AccessibleApp> app;
    AppSession* session = nullptr;
    AccessibilityBus* a11y = nullptr;
};

// Pictures the window as it is now into themed-<theme>-x<scale>-<name>.png and measures every
// text on it, and the box of every unchecked check box, from those pixels.
QStringList ThemedWindowProcessTest::checkShown(const AccessibleRef& window,
                                                const std::string& name) {
    QStringList measured;
    const ThemeCase& c = GetParam();
    runQtLoopFor(400ms);  // painted
    const QImage screen = session->grabScreen();
    EXPECT_FALSE(screen.isNull());
    if (screen.isNull()) return measured;
    const QRect frame = a11y->extents(window);
    const auto file = fs::path(BELLWICK_BUILD_DIR) / "screenshots" /
                      ("themed-" + std::string(c.theme.name) + "-x" + std::to_string(c.scale) +
                       "-" + name + ".png");
    fs::create_directories(file.parent_path());
    // The extents are in the app's logical pixels, the screen in device pixels.
    auto onScreen = [&](const QRect& r) {
        return QRect(r.topLeft() * c.scale, r.size() * c.scale);
    };
    EXPECT_TRUE(screen.copy(onScreen(frame)).save(QString::fromStdString(file.string())));

    std::vector<Shown> items;
    collect(window, frame, items);
    int texts = 0;
    double leastText = 21, leastBox = 21;
    QString weakest;
    for (const Shown& item : items) {
        const QRect area = onScreen(item.rect);
        SCOPED_TRACE(item.role.toStdString() + " \"" + item.name.left(40).toStdString() + "\" in " +
                     file.filename().string());
        if (item.role == QStringLiteral("check box")) {
            // The box is at the start of the row, as wide as it is high at most.
            const QRect box(area.left(), area.top(), area.height() * 3 / 4, area.height());
            if (item.checked) {
                // The mute toggle's box is filled with its tint: it stands out at 3:1.
                if (item.name != QStringLiteral("Mute All Sounds")) continue;
                const QColor background = drawnText(screen, area).background;
                const QColor fill = drawnFill(screen, box, background);
                EXPECT_GE(TextStyle::contrastRatio(fill, background), 3.0)
                    << "the tinted box " << fill.name().toStdString() << " on "
                    << background.name().toStdString();
                EXPECT_GT(fill.hslSaturationF(), 0.4f) << "tinted: " << fill.name().toStdString();
                continue;
            }
            const Drawn edge = drawnText(screen, box);
            leastBox = std::min(leastBox, edge.contrast);
            EXPECT_GE(edge.contrast, 3.0)
                << "an unchecked box on " << edge.background.name().toStdString();
            continue;
        }
        ++texts;
        measured << item.name;
        const Drawn drawn = drawnText(screen, area);
        if (drawn.contrast < leastText) {
            leastText = drawn.contrast;
            weakest = item.name.left(30);
        }
        EXPECT_GE(drawn.contrast, 4.5)
            << drawn.text.name().toStdString() << " on " << drawn.background.name().toStdString();
    }
    EXPECT_GT(texts, 0) << a11y->describe(window, 14);
    // The page on show fits the window's width: its own scroll bars (not those of a list or a
    // code box inside it) scroll it up and down only.
    for (const auto& pane : a11y->descendants(window, 4)) {
        if (a11y->roleName(pane) != QStringLiteral("layered pane")) continue;
        for (const auto& page : a11y->children(pane)) {
            if (!a11y->has(page, AtspiState::showing)) continue;
            for (const auto& bar : a11y->descendants(page, 3)) {
                const QRect r = a11y->extents(bar);
                if (a11y->roleName(bar) == QStringLiteral("scroll bar") &&
                    a11y->has(bar, AtspiState::showing) && r.width() > r.height())
                    ADD_FAILURE() << "the page " << a11y->name(page).toStdString() << " in "
                                  << file.filename().string() << " scrolls sideways";
            }
        }
    }
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << "contrast " << c.theme.name << " x" << c.scale
         << " " << name << ": " << texts << " texts, least " << leastText << ":1 (\""
         << weakest.toStdString() << "\"), least unchecked box ";
    if (leastBox < 21)
        line << leastBox << ":1";
    else
        line << "none shown";
    std::cout << line.str() << "\n";
    return measured;
}

TEST_P(ThemedWindowProcessTest, EveryTabReadsAtFourAndAHalfToOneAndItsBoxesShow) {
    session->writeDefaults({{"agentAnnouncementShown", true}});
    applyTheme();
    auto window = app->startAndOpenSettings();
    ASSERT_TRUE(window);

    auto show = [&](const QString& tab) {
        auto page = a11y->find(*window, QStringLiteral("page tab"), tab);
        EXPECT_TRUE(page) << a11y->describe(*window, 3);
        if (!page) return false;
        EXPECT_TRUE(a11y->doAction(*page, {"Press", "Select", "Click"}));
        return runQtLoopUntil([&] { return a11y->has(*page, AtspiState::selected); });
    };
    for (const char* tab : {"General", "Battery", "CPU", "WiFi", "USB", "Agents (NEW)", "Sounds"}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(show(QString::fromUtf8(tab)));
        checkShown(*window, QString::fromUtf8(tab).split(' ').front().toLower().toStdString());
    }
    // Muted: the toggle in its tint, the volume row dimmed.
    ASSERT_TRUE(show(QStringLiteral("General")));
    auto mute = a11y->find(*window, QStringLiteral("check box"), QStringLiteral("Mute All Sounds"));
    ASSERT_TRUE(mute);
    ASSERT_TRUE(a11y->doAction(*mute, {"Toggle", "Press", "Click"}));
    ASSERT_TRUE(runQtLoopUntil([&] { return a11y->has(*mute, AtspiState::checked); }));
    checkShown(*window, "general-muted");

    // The threshold rows: each stepper's number, read from the pixels like any text.
    ASSERT_TRUE(show(QStringLiteral("Battery")));
    auto add = a11y->find(*window, QStringLiteral("push button"), QStringLiteral("Add Threshold"));
    ASSERT_TRUE(add);
    ASSERT_TRUE(a11y->doAction(*add, {"Press", "Click"}));
    focus(*add);
    const QStringList thresholds = checkShown(*window, "battery-thresholds");
    EXPECT_TRUE(thresholds.contains(QStringLiteral("Percentage")))
        << thresholds.join(", ").toStdString();

    // The notes an agent's switch brings, in their tints: "Connected" once its hooks are found,
    // and Codex's note to restart it.
    ASSERT_TRUE(show(QStringLiteral("Agents")));
    struct AgentCase {
        const char* agent;
        const char* seenFrom;  // a control below the notes: focused, the page shows them
        QStringList notes;
    };
    const AgentCase agents[] = {
        {"Claude Code",
         "When Claude needs you",
         {QStringLiteral(
             "Connected \u2014 Bellwick speaks when Claude Code needs you or finishes.")}},
        {"Codex",
         "When Codex needs you",
         {QStringLiteral("Connected \u2014 Bellwick speaks when Codex needs you or finishes."),
          QStringLiteral("Restart Codex to load this \u2014 on its next launch it'll ask you to "
                         "trust the new hook. Approve it once and you're set.")}}};
    for (const AgentCase& c : agents) {
        SCOPED_TRACE(c.agent);
        auto toggle = a11y->find(*window, QStringLiteral("check box"),
                                 QStringLiteral("Enable voice for ") + c.agent);
        ASSERT_TRUE(toggle);
        ASSERT_TRUE(a11y->doAction(*toggle, {"Toggle", "Press", "Click"}));
        ASSERT_TRUE(runQtLoopUntil([&] { return a11y->has(*toggle, AtspiState::checked); }))
            << session->output();
        std::optional<AccessibleRef> below;
        ASSERT_TRUE(runQtLoopUntil([&] {
            for (const auto& node : a11y->descendants(*window, 24))
                if (a11y->roleName(node) == QStringLiteral("check box") &&
                    a11y->name(node) == QStringLiteral("Enabled") &&
                    a11y->description(node) == QString::fromUtf8(c.seenFrom))
                    below = node;
            return below.has_value();
        })) << a11y->describe(*window, 24);
        focus(*below);
        const std::string name =
            std::string("agents-") +
            QString::fromUtf8(c.agent).split(' ').front().toLower().toStdString();
        const QStringList measured = checkShown(*window, name);
        for (const QString& note : c.notes)
            EXPECT_TRUE(measured.contains(note))
                << note.toStdString() << " among " << measured.join(" | ").toStdString();
    }
}

constexpr Theme adwaita{"adwaita", "gtk3", "Adwaita", false};
constexpr Theme adwaitaDark{"adwaita-dark", "gtk3", "Adwaita-dark", true};
constexpr Theme qt6ctDark{"qt6ct-dark", "qt6ct", "", true};

INSTANTIATE_TEST_SUITE_P(Themes, ThemedWindowProcessTest,
                         ::testing::Values(ThemeCase{adwaita, 1}, ThemeCase{adwaitaDark, 1},
                                           ThemeCase{qt6ctDark, 1}, ThemeCase{adwaita, 2},
                                           ThemeCase{adwaitaDark, 2}, ThemeCase{qt6ctDark, 2}),
                         [](const auto& info) {
                             std::string name = info.param.theme.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + "_x" + std::to_string(info.param.scale);
                         });

}  // namespace
}  // namespace bellwick::test

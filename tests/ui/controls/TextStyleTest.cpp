#include "ui/controls/TextStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <vector>

#include "Screenshots.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

double contrast(const QColor& a, const QColor& b) { return TextStyle::contrastRatio(a, b); }

// The dark palette Qt's GTK platform theme hands over under Adwaita-dark.
QPalette gtkAdwaitaDark() {
    QPalette p;
    const QColor window(0x32, 0x32, 0x32), text(0xf0, 0xf0, 0xf0);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    p.setColor(QPalette::PlaceholderText, QColor(0xf0, 0xf0, 0xf0, 0x80));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x82, 0x82, 0x82));
    return p;
}

// A colour scheme of qt6ct as it ships it: the colours of the roles in their order.
QPalette qt6ctScheme(const QString& file) {
    QSettings scheme(file, QSettings::IniFormat);
    QPalette p;
    for (const auto& [key, group] : {std::pair{"active_colors", QPalette::Active},
                                     std::pair{"disabled_colors", QPalette::Disabled},
                                     std::pair{"inactive_colors", QPalette::Inactive}}) {
        const QStringList colours =
            scheme.value(QStringLiteral("ColorScheme/") + key).toStringList();
        for (int role = 0; role < colours.size() && role < QPalette::NColorRoles; ++role)
            p.setColor(group, QPalette::ColorRole(role), QColor(colours[role].trimmed()));
    }
    return p;
}

struct NamedPalette {
    std::string name;
    QPalette palette;
};

std::vector<NamedPalette> desktopPalettes() {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    std::vector<NamedPalette> out{{"Fusion and GTK's Adwaita", fusion->standardPalette()},
                                  {"GTK's Adwaita-dark", gtkAdwaitaDark()},
                                  {"the dark screenshots'", darkPalette()}};
    const QDir schemes(QStringLiteral("/usr/share/qt6ct/colors"));
    for (const QString& file : schemes.entryList({QStringLiteral("*.conf")}))
        out.push_back({"qt6ct " + file.toStdString(), qt6ctScheme(schemes.filePath(file))});
    return out;
}

// Secondary and tertiary text reach 4.5:1 on every surface of every desktop palette, the
// tertiary no stronger than the secondary.
TEST(TextStyleTest, SecondaryAndTertiaryTextReadInEveryDesktopPalette) {
    ensureWidgetApplication();
    const auto palettes = desktopPalettes();
    ASSERT_GE(palettes.size(), 7u) << "qt6ct's colour schemes are installed with the suite";
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        const QColor secondary = TextStyle::secondaryColor(palette);
        const QColor tertiary = TextStyle::tertiaryColor(palette);
        const QColor window = palette.color(QPalette::Window);
        const QColor body = palette.color(QPalette::WindowText);
        EXPECT_GE(TextStyle::leastContrast(secondary, palette), 4.5)
            << secondary.name().toStdString();
        EXPECT_GE(TextStyle::leastContrast(tertiary, palette), 4.5)
            << tertiary.name().toStdString();
        for (auto surface : {QPalette::Window, QPalette::Button, QPalette::Base})
            EXPECT_GE(contrast(tertiary, palette.color(surface)), 4.5) << surface;
        EXPECT_LE(contrast(tertiary, window), contrast(secondary, window));
        // As dim as the body text at most: a scheme whose text has no room to spare (qt6ct's
        // dusk: 5.2:1) gets its text colour.
        EXPECT_LE(contrast(secondary, window), contrast(body, window));
    }
}

// Tinted notes (the green "Connected", the orange "Restart") keep their hue and reach 4.5:1 on
// every surface of every desktop palette; a tint that reads already is left as it is.
TEST(TextStyleTest, TintsReadInEveryDesktopPaletteAndKeepTheirHue) {
    ensureWidgetApplication();
    struct Tint {
        const char* name;
        QColor colour;
    };
    const Tint tints[] = {{"green", QColor(0x2E, 0xA0, 0x43)},
                          {"orange", QColor(0xE0, 0x7B, 0x00)},
                          {"red", QColor(0xE0, 0x1B, 0x24)},
                          {"pale yellow", QColor(0xF6, 0xD3, 0x2D)}};
    int moved = 0;
    for (const auto& [name, palette] : desktopPalettes())
        for (const Tint& tint : tints) {
            SCOPED_TRACE(name + ", " + tint.name);
            const QColor shown = TextStyle::tintColor(tint.colour, palette);
            EXPECT_GE(TextStyle::leastContrast(shown, palette), 4.5) << shown.name().toStdString();
            EXPECT_NEAR(shown.hslHueF(), tint.colour.hslHueF(), 0.02) << shown.name().toStdString();
            EXPECT_GT(shown.hslSaturationF(), 0.3f) << "still a tint, not grey";
            if (TextStyle::leastContrast(tint.colour, palette) >= TextStyle::tintContrast)
                EXPECT_EQ(shown, tint.colour);
            else
                ++moved;
        }
    EXPECT_GT(moved, 4) << "the light palettes need darker tints";

    // A tinted label follows its window into a dark palette and back.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette light = fusion->standardPalette(), dark = gtkAdwaitaDark();
    QWidget window;
    auto* note = new QLabel(QStringLiteral("Connected"), &window);
    TextStyle::tinted(note, tints[0].colour);
    for (const QPalette& palette : {light, dark, light}) {
        window.setPalette(palette);
        EXPECT_EQ(note->palette().color(QPalette::WindowText),
                  TextStyle::tintColor(tints[0].colour, palette));
    }
}

// The theme's own dimming stays where it reads well enough.
TEST(TextStyleTest, ThemesSecondaryColourIsKeptWhereItReads) {
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(TextStyle::secondaryColor(palette), QColor(0x40, 0x40, 0x40));
}

// A label in the style follows its window into a dark palette and back.
TEST(TextStyleTest, StyledTextFollowsThePaletteOfItsWindow) {
    ensureWidgetApplication();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette light = fusion->standardPalette(), dark = gtkAdwaitaDark();
    QWidget window;
    window.setPalette(light);
    auto* secondary = new QLabel(QStringLiteral("Minimum time between sounds"), &window);
    auto* tertiary = new QLabel(QStringLiteral("Built-in"), &window);
    TextStyle::secondary(secondary);
    TextStyle::tertiary(tertiary);
    for (const QPalette& palette : {dark, light, dark}) {
        window.setPalette(palette);
        EXPECT_EQ(secondary->palette().color(QPalette::WindowText),
                  TextStyle::secondaryColor(palette));
        EXPECT_EQ(tertiary->palette().color(QPalette::WindowText),
                  TextStyle::tertiaryColor(palette));
    }
    // A palette of its own, set before the style, is the one the style works from.
    QLabel own(QStringLiteral("Built-in"));
    own.setPalette(dark);
    TextStyle::tertiary(&own);
    EXPECT_EQ(own.palette().color(QPalette::WindowText), TextStyle::tertiaryColor(dark));
}

}  // namespace
}  // namespace bellwick::test

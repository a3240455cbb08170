#include "ui/controls/ContrastStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <memory>
#include <utility>
#include <vector>

#include "support/ui/WidgetApplication.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/TintedCheckBox.h"

namespace bellwick::test {
namespace {

QPalette scheme(const char* file) {
    QSettings ini(QStringLiteral("/usr/share/qt6ct/colors/") + file, QSettings::IniFormat);
    const QStringList colours =
        ini.value(QStringLiteral("ColorScheme/active_colors")).toStringList();
    QPalette p;
    for (int role = 0; role < colours.size() && role < QPalette::NColorRoles; ++role)
        p.setColor(QPalette::ColorRole(role), QColor(colours[role].trimmed()));
    return p;
}

QPalette adwaitaDark() {
    QPalette p(QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, QColor(0xf0, 0xf0, 0xf0));
    return p;
}

// The window palettes of the desktops the boxes are drawn on: light, GTK's Adwaita-dark and
// qt6ct's dark, dusky and warm light schemes.
std::vector<std::pair<const char*, QPalette>> desktopPalettes() {
    return {{"light", QPalette(QColor(0xef, 0xef, 0xef))},
            {"GTK's Adwaita-dark", adwaitaDark()},
            {"qt6ct darker", scheme("darker.conf")},
            {"qt6ct dusk", scheme("dusk.conf")},
            {"qt6ct sand", scheme("sand.conf")}};
}

// The box of a check box as drawn: the pixels of its indicator.
QImage box(QCheckBox& check) {
    check.ensurePolished();
    check.resize(check.sizeHint());
    QStyleOptionButton option;
    option.initFrom(&check);
    const QRect indicator =
        check.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &check);
    return check.grab().toImage().copy(indicator).convertToFormat(QImage::Format_RGB32);
}

// The strongest contrast to the background of any pixel, or of those on the box's edge only.
double strongest(const QImage& image, const QColor& background, bool edgeOnly = false) {
    double most = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool edge = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
            if (edge || !edgeOnly)
                most = std::max(most, TextStyle::contrastRatio(image.pixelColor(x, y), background));
        }
    return most;
}

// A box stands out from the window at 3:1 under every style and palette, checked or not; where
// the style's own empty box does, the style's drawing is left as it is.
TEST(ContrastStyleTest, BoxesKeepAVisibleEdge) {
    ensureWidgetApplication();
    int mended = 0;
    for (const char* styleName : {"Fusion", "qt6ct-style", "Adwaita", "Adwaita-Dark"}) {
        for (const auto& [paletteName, palette] : desktopPalettes()) {
            SCOPED_TRACE(std::string(styleName) + " in " + paletteName);
            std::unique_ptr<QStyle> plain(QStyleFactory::create(QString::fromLatin1(styleName)));
            ASSERT_TRUE(plain) << "the style is installed with the suite";
            ContrastStyle contrast(QStyleFactory::create(QString::fromLatin1(styleName)));
            const QColor window = palette.color(QPalette::Window);
            bool faint = false;
            for (bool checked : {false, true}) {
                QCheckBox asDrawn, asMended;
                for (QCheckBox* c : {&asDrawn, &asMended}) {
                    c->setPalette(palette);
                    c->setChecked(checked);
                }
                asDrawn.setStyle(plain.get());
                asMended.setStyle(&contrast);
                const QImage before = box(asDrawn), after = box(asMended);
                // Whether the style's empty box can be found decides for both states.
                if (!checked) faint = strongest(before, window) < ContrastStyle::edgeContrast;
                if (!faint) {
                    EXPECT_EQ(after, before) << "checked " << checked;
                    continue;
                }
                ++mended;
                EXPECT_GE(strongest(after, window, true), ContrastStyle::edgeContrast)
                    << "checked " << checked << ", was " << strongest(before, window, true) << ":1";
            }
        }
    }
    EXPECT_GE(mended, 8) << "Fusion's faint boxes on the dark palettes at least";
}

// The mute toggle's tint: the box is filled with it while on, the mark reads on it, and the
// filled box stands out from the window at 3:1 in the light and the dark palettes (the orange
// itself is about 2:1 on a light window).
TEST(ContrastStyleTest, ATintedBoxIsFilledWithItsTintOnlyWhileOn) {
    ensureWidgetApplication();
    const QColor orange(0xF0, 0x8A, 0x24);
    for (const char* styleName : {"Fusion", "Adwaita"}) {
        for (const auto& [paletteName, palette] : desktopPalettes()) {
            SCOPED_TRACE(std::string(styleName) + " in " + paletteName);
            std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
            TintedCheckBox toggle(QStringLiteral("Mute All Sounds"), orange);
            toggle.setStyle(style.get());
            toggle.setPalette(palette);
            const QColor fill = toggle.fillColour();
            EXPECT_GE(TextStyle::contrastRatio(fill, palette.color(QPalette::Window)),
                      TintedCheckBox::fillContrast)
                << fill.name().toStdString();
            EXPECT_NEAR(fill.hslHueF(), orange.hslHueF(), 0.02) << "still orange";
            EXPECT_GE(TextStyle::contrastRatio(toggle.markColour(), fill), 4.5);
            for (bool on : {false, true}) {
                toggle.setChecked(on);
                const QImage image = box(toggle);
                int tinted = 0, marked = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        tinted += image.pixelColor(x, y) == fill;
                        marked += image.pixelColor(x, y) == toggle.markColour();
                    }
                if (on) {
                    EXPECT_GE(tinted, image.width() * image.height() / 3);
                    EXPECT_GT(marked, 0) << "the check mark shows";
                } else {
                    EXPECT_EQ(tinted, 0);
                }
            }
        }
    }
    // Where the tint reads already, it is the tint.
    TintedCheckBox dark(QStringLiteral("Mute All Sounds"), orange);
    dark.setPalette(adwaitaDark());
    EXPECT_EQ(dark.fillColour(), orange);
}

}  // namespace
}  // namespace bellwick::test

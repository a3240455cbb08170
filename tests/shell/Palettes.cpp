/*
 * Supplies the appearance tests with palettes to paint in, a place for their pictures and a
 * measure of how well two colours can be told apart. The light palette is whatever the running
 * style uses, while the dark one is built from fixed colours and so is the same under every style.
 */
#include "Palettes.h"

#include <QApplication>
#include <QStyle>
#include <cmath>

namespace bellwick::test {

// Needs the application object to exist, since the style is taken from it.
QPalette lightPalette() { return QApplication::style()->standardPalette(); }

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2f, 0x2f, 0x2f), text(0xee, 0xee, 0xee), disabled(0x80, 0x80, 0x80);
    // Active and inactive get the same colours, so a picture doesn't depend on whether its window
    // has the focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Base, window);
        p.setColor(group, QPalette::AlternateBase, QColor(0x38, 0x38, 0x38));
        p.setColor(group, QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(group, role, text);
        p.setColor(group, QPalette::Highlight, QColor(0x3d, 0x6f, 0xb4));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, disabled);
    }
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Light, QColor(0x45, 0x45, 0x45));
        p.setColor(group, QPalette::Midlight, QColor(0x3a, 0x3a, 0x3a));
        p.setColor(group, QPalette::Dark, QColor(0x1e, 0x1e, 0x1e));
        p.setColor(group, QPalette::Mid, QColor(0x28, 0x28, 0x28));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    // Disabled text differs from enabled text in its grey alone, 0x80 against 0xee; the window
    // behind it is the same.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

std::filesystem::path screenshotPath(const std::string& name) {
    const auto dir = std::filesystem::path(BELLWICK_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    return dir / (name + ".png");
}

namespace {

// Undoes the sRGB curve for each channel and then weights the channels. The weights add up to 1,
// so black gives 0 and white 1. Alpha is ignored.
double luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

// The order of the arguments doesn't matter. White on black gives 1.05 / 0.05 = 21, equal colours
// give 1, and the 0.05 keeps black from causing a division by zero.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace bellwick::test

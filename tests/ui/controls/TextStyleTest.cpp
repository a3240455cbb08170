/*
 * Checks that tertiary text stays readable on the window and is still dimmer than body text. For
 * Fusion's light palette and the dark one, a fresh label is styled, its colour is read back from
 * its palette, and the contrast ratios are compared.
 */
#include "ui/controls/TextStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>

#include "Screenshots.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

double luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255.0;
        // Undoes the sRGB curve, which is linear near black: a channel of 10 is 0.0392, so it
        // gives 0.0392 / 12.92 = 0.003.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so argument order does not matter: white and black give 1.05
    // / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The dimmest text still reads (3:1, as for large or incidental text) in light and dark.
TEST(TextStyleTest, TertiaryTextReadsOnTheWindowInBothPalettes) {
    ensureWidgetApplication();
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    for (const QPalette& palette : {fusion->standardPalette(), darkPalette()}) {
        QLabel label(QStringLiteral("Built-in"));
        label.setPalette(palette);
        TextStyle::tertiary(&label);
        const QColor text = label.palette().color(QPalette::Active, QPalette::WindowText);
        EXPECT_GE(contrast(text, palette.color(QPalette::Window)), 3.0)
            << text.name().toStdString();
        EXPECT_LT(contrast(text, palette.color(QPalette::Window)),
                  contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)))
            << "still dimmer than body text";
    }
    // The factory hands the style to its caller, so it is deleted here.
    delete fusion;
}

}  // namespace
}  // namespace bellwick::test

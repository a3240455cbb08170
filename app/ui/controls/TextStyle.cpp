#include "ui/controls/TextStyle.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace bellwick {
namespace {

QFont scaled(const QWidget* widget, double factor) {
    QFont font = widget ? widget->font() : QFont();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(9, int(font.pixelSize() * factor)));
    return font;
}

}  // namespace

QFont TextStyle::caption(const QWidget* widget) { return scaled(widget, 0.85); }

QFont TextStyle::footnote(const QWidget* widget) { return scaled(widget, 0.9); }

QFont TextStyle::subheadline(const QWidget* widget) { return scaled(widget, 0.92); }

QFont TextStyle::title2(const QWidget* widget) {
    QFont font = scaled(widget, 1.3);
    font.setWeight(QFont::DemiBold);
    return font;
}

void TextStyle::secondary(QLabel* label) {
    // Placeholder text is the palette's own secondary colour; it follows theme changes.
    label->setForegroundRole(QPalette::PlaceholderText);
}

void TextStyle::tertiary(QWidget* widget) {
    // Dimmer than the secondary text, yet readable: themes' disabled-text colour can be as
    // faint as 1.8:1 on a light window.
    QPalette palette = widget->palette();
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor back = palette.color(QPalette::Active, QPalette::Window);
    auto mix = [&](int a, int b) { return (a * 45 + b * 55) / 100; };
    const QColor dim(mix(text.red(), back.red()), mix(text.green(), back.green()),
                     mix(text.blue(), back.blue()));
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, dim);
    widget->setPalette(palette);
}

}  // namespace bellwick

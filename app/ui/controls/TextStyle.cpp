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

void TextStyle::secondary(QLabel* label) {
    // Placeholder text is the palette's own secondary colour; it follows theme changes.
    label->setForegroundRole(QPalette::PlaceholderText);
}

void TextStyle::tertiary(QWidget* widget) {
    QPalette palette = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Active, role, palette.color(QPalette::Disabled, role));
    palette.setColor(QPalette::Inactive, QPalette::WindowText,
                     palette.color(QPalette::Disabled, QPalette::WindowText));
    widget->setPalette(palette);
}

}  // namespace bellwick

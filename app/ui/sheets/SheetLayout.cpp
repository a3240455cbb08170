/*
 * Sets a sheet's heading font and fixes the sheet's size to its content. Buttons are widened
 * first, because their minimum widths feed the layout's minimum width, which in turn decides the
 * height.
 */
#include "ui/sheets/SheetLayout.h"

#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <algorithm>

namespace bellwick {

QFont SheetLayout::headline(const QWidget& sheet) {
    QFont font = sheet.font();
    font.setBold(true);
    // pointSizeF() is -1 for a font sized in pixels, which gets 11 points instead.
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.1 : 11.0);
    return font;
}

void SheetLayout::fitToText(QDialog& sheet, int minimumWidth) {
    const int padding = sheet.fontMetrics().averageCharWidth();
    for (auto* button : sheet.findChildren<QPushButton*>())
        button->setMinimumWidth(button->sizeHint().width() + 2 * padding);
    const int width = std::max(minimumWidth, sheet.layout()->minimumSize().width());
    sheet.setFixedSize(width, sheet.layout()->totalHeightForWidth(width));
}

}  // namespace bellwick

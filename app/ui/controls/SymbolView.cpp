/*
 * Paints either a named symbol or a supplied picture in a fixed square. The constructor used
 * decides which of the two it holds, and the paint event tests for the picture first.
 */
#include "ui/controls/SymbolView.h"

#include <QPainter>

#include "qt/Symbols.h"
#include "ui/controls/AccessibleControls.h"

namespace bellwick {

SymbolView::SymbolView(std::string_view symbol, int size, const QString& name, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size, size) {
    installAccessibleControls();
    setFixedSize(size_);
    setAccessibleName(name);
}

SymbolView::SymbolView(const QIcon& icon, int size, const QString& name, QWidget* parent)
    : QWidget(parent), icon_(icon), size_(size, size) {
    installAccessibleControls();
    setFixedSize(size_);
    setAccessibleName(name);
}

void SymbolView::setSymbol(std::string_view symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A picture wins over the symbol's name; the style dims it through the icon mode.
    if (!icon_.isNull()) {
        icon_.paint(&painter, rect(), Qt::AlignCenter,
                    isEnabled() ? QIcon::Normal : QIcon::Disabled);
        return;
    }
    // In the colour the text beside it has: this widget's palette, tints and dimming included.
    const auto group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The colour already reflects the disabled state, so the icon is painted in normal mode to
    // avoid dimming it twice.
    symbolIcon(symbol_, palette().color(group, foregroundRole()))
        .paint(&painter, rect(), Qt::AlignCenter, QIcon::Normal);
}

}  // namespace bellwick

#include "ui/controls/SymbolView.h"

#include <QPainter>

#include "qt/Symbols.h"
#include "ui/controls/AccessibleControls.h"

namespace bellwick {

SymbolView::SymbolView(std::string_view symbol, int size, const QString& name, QWidget* parent)
    : QWidget(parent), size_(size, size) {
    installAccessibleControls();
    setFixedSize(size_);
    setAccessibleName(name);
    setSymbol(symbol);
}

SymbolView::SymbolView(const QIcon& icon, int size, const QString& name, QWidget* parent)
    : QWidget(parent), icon_(icon), size_(size, size) {
    installAccessibleControls();
    setFixedSize(size_);
    setAccessibleName(name);
}

void SymbolView::setSymbol(std::string_view symbol) {
    if (symbol == symbol_ && !icon_.isNull()) return;
    symbol_ = symbol;
    icon_ = symbolIcon(symbol);
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    icon_.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

}  // namespace bellwick

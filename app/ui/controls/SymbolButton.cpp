/*
 * Builds an icon-only tool button whose symbol can change later; setting the name it already has
 * draws nothing anew, and the icon is bound to a palette role, not a fixed colour.
 */
#include "ui/controls/SymbolButton.h"

#include "qt/Symbols.h"

namespace bellwick {

SymbolButton::SymbolButton(std::string_view symbol, const QString& name, const QString& toolTip,
                           QWidget* parent)
    : QToolButton(parent), symbol_(symbol) {
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
    setToolTip(toolTip);
    tint();
}

void SymbolButton::setSymbol(std::string_view symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    tint();
}

void SymbolButton::tint() { setIcon(symbolIcon(symbol_, QPalette::ButtonText)); }

}  // namespace bellwick

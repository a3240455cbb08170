#include "ui/controls/SymbolButton.h"

#include "qt/Symbols.h"

namespace bellwick {

SymbolButton::SymbolButton(std::string_view symbol, const QString& name, const QString& toolTip,
                           QWidget* parent)
    : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
    setToolTip(toolTip);
    setIcon(symbolIcon(symbol, QPalette::ButtonText));
}

}  // namespace bellwick

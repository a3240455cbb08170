#include "ui/controls/SymbolButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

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

void SymbolButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) tint();
}

void SymbolButton::tint() {
    const QIcon source = symbolIcon(symbol_);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    QIcon tinted;
    for (auto [mode, group] : {std::pair{QIcon::Normal, QPalette::Active},
                               std::pair{QIcon::Disabled, QPalette::Disabled}}) {
        for (qreal scale : {1.0, 2.0}) {
            QPixmap pixmap = source.pixmap(QSize(side, side), scale);
            if (pixmap.isNull()) continue;
            QPainter painter(&pixmap);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(pixmap.rect(), palette().color(group, QPalette::ButtonText));
            painter.end();
            tinted.addPixmap(pixmap, mode);
        }
    }
    setIcon(tinted.isNull() ? source : tinted);
}

}  // namespace bellwick

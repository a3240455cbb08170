#include "ui/controls/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "qt/Symbols.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/WrappingLabel.h"

namespace bellwick {

SymbolLabel::SymbolLabel(std::string_view symbol, const QString& text, std::optional<QColor> tint,
                         QWidget* parent)
    : QWidget(parent), text_(new WrappingLabel(text, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    text_->setFont(TextStyle::caption(this));
    const int size = QFontMetrics(text_->font()).height();
    auto* icon = new QLabel(this);
    QPixmap pixmap = symbolIcon(symbol).pixmap(size, size);
    if (tint && !pixmap.isNull()) {
        // The symbol takes the tint, as the text does.
        QPixmap tinted(pixmap.size());
        tinted.setDevicePixelRatio(pixmap.devicePixelRatio());
        tinted.fill(Qt::transparent);
        QPainter painter(&tinted);
        painter.drawPixmap(0, 0, pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), *tint);
        painter.end();
        pixmap = tinted;
    }
    icon->setPixmap(pixmap);
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    if (tint) {
        QPalette palette = text_->palette();
        palette.setColor(QPalette::WindowText, *tint);
        text_->setPalette(palette);
    } else {
        TextStyle::secondary(text_);
    }
    setAccessibleName(text);
}

QString SymbolLabel::text() const { return text_->text(); }

}  // namespace bellwick

/*
 * Lays out a symbol and a wrapping caption side by side and styles the container, so both children
 * inherit one text colour.
 */
#include "ui/controls/SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/controls/SymbolView.h"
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
    // One line of the caption font sets the symbol's size, so the font must be set first. Top
    // alignment keeps it beside the first line when the text wraps.
    const int size = QFontMetrics(text_->font()).height();
    auto* icon = new SymbolView(symbol, size, QString(), this);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    // Symbol and text share one colour: set here, both take it.
    if (tint)
        TextStyle::tinted(this, *tint);
    else
        TextStyle::secondary(this);
    setAccessibleName(text);
}

QString SymbolLabel::text() const { return text_->text(); }

}  // namespace bellwick

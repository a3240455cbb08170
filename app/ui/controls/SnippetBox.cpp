/*
 * Places a read-only text view on a panel painted by the frame itself. The view and its viewport
 * are see-through so that the panel behind them shows.
 */
#include "ui/controls/SnippetBox.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/controls/RoundedPanel.h"
#include "ui/controls/TextStyle.h"

namespace bellwick {

SnippetBox::SnippetBox(QWidget* parent) : QFrame(parent), text_(new QPlainTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(text_);
    setFixedHeight(160);
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    // Lines break only where the text does; long ones scroll sideways.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // pointSizeF() is -1 for a font sized in pixels; the fixed font then keeps its own size.
    mono.setPointSizeF(TextStyle::caption(this).pointSizeF() > 0
                           ? TextStyle::caption(this).pointSizeF()
                           : mono.pointSizeF());
    text_->setFont(mono);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    text_->setPalette(palette);
    text_->viewport()->setAutoFillBackground(false);
}

void SnippetBox::setText(const QString& text) {
    // Setting the text again would drop the reader's selection and scroll position, so the same
    // text is left alone.
    if (text_->toPlainText() != text) text_->setPlainText(text);
}

QString SnippetBox::text() const { return text_->toPlainText(); }

void SnippetBox::paintEvent(QPaintEvent*) {
    QColor outline = palette().color(QPalette::PlaceholderText);
    outline.setAlphaF(0.25);
    paintRoundedPanel(*this, 6, outline);
}

}  // namespace bellwick

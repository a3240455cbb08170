/*
 * Shows read-only text in a box whose height is worked out from its lines. fit() is the one place
 * that sets the height and the expand button, and it runs again after whatever can change them:
 * the text, the expanded state, the width, the font or style, and the horizontal scroll bar's
 * range. The text view itself is transparent, so the panel drawn in paintEvent() is its
 * background.
 */
#include "ui/controls/SnippetBox.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/controls/RoundedPanel.h"
#include "ui/controls/TextStyle.h"

namespace bellwick {

SnippetBox::SnippetBox(QWidget* parent)
    : QFrame(parent), text_(new QPlainTextEdit(this)), expand_(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    layout->addWidget(text_);
    layout->addWidget(expand_, 0, Qt::AlignTrailing);
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    // Without wrapping each text block is one line on screen, which lets lineCount() count blocks.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A font sized in pixels reports a point size of -1, which setPointSizeF() does not accept;
    // the fixed font then keeps its own size.
    mono.setPointSizeF(TextStyle::caption(this).pointSizeF() > 0
                           ? TextStyle::caption(this).pointSizeF()
                           : mono.pointSizeF());
    text_->setFont(mono);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    text_->setPalette(palette);
    text_->viewport()->setAutoFillBackground(false);
    expand_->setAutoRaise(true);
    expand_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    expand_->setFocusPolicy(Qt::StrongFocus);
    connect(expand_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    // A wide line brings a horizontal scroll bar, which needs its own room.
    connect(text_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fit(); });
    fit();
}

void SnippetBox::setText(const QString& text) {
    // Setting the same text again would lose the reader's selection and scroll position.
    if (text_->toPlainText() == text) return;
    text_->setPlainText(text);
    fit();
}

QString SnippetBox::text() const { return text_->toPlainText(); }

// At least one, so that an empty box still has the height of a line.
int SnippetBox::lineCount() const { return std::max(1, text_->document()->blockCount()); }

int SnippetBox::visibleLines() const {
    return expanded_ ? lineCount() : std::min(lineCount(), shownLines);
}

void SnippetBox::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    fit();
}

void SnippetBox::fit() {
    const bool long_ = lineCount() > shownLines;
    // A short text is never expanded: setExpanded(true) on one is undone here, and a long text set
    // after a short one starts folded. Going from one long text to another keeps the state.
    if (!long_) expanded_ = false;
    expand_->setVisible(long_);
    expand_->setText(expanded_ ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    expand_->setAccessibleName(expand_->text());
    // As tall as the lines shown are laid out, a part of a line never peeking in.
    QTextDocument* document = text_->document();
    const qreal line = QFontMetricsF(text_->font()).lineSpacing();
    qreal lines = 0;
    QTextBlock block = document->begin();
    for (int i = 0; i < visibleLines(); ++i, block = block.next()) {
        // A block with no laid-out height counts as one line of the font, so the box does not
        // collapse.
        const qreal laid =
            block.isValid() ? document->documentLayout()->blockBoundingRect(block).height() : 0;
        lines += laid > 0 ? laid : line;
    }
    const QScrollBar* across = text_->horizontalScrollBar();
    // A maximum above zero means there is something to scroll to sideways, so the bar takes height
    // of its own.
    const int bar = across->maximum() > 0 ? across->sizeHint().height() : 0;
    // The top margin, then exactly the lines: in a bottom margin the next line would peek in.
    // Shown whole, the text has both of its margins.
    const qreal margins = document->documentMargin() * (visibleLines() < lineCount() ? 1 : 2);
    text_->setFixedHeight(int(std::ceil(lines + margins)) + bar + 2 * text_->frameWidth() + 1);
}

void SnippetBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A new width can bring the horizontal scroll bar or take it away.
    fit();
}

void SnippetBox::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Both can change the height of a line or of the scroll bar.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit();
}

void SnippetBox::paintEvent(QPaintEvent*) {
    QColor outline = palette().color(QPalette::PlaceholderText);
    outline.setAlphaF(0.25);
    paintRoundedPanel(*this, 6, outline);
}

}  // namespace bellwick

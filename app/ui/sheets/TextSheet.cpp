/*
 * Stacks a heading and whatever a subclass adds in one vertical layout, in the order of the calls.
 * The subclass calls fitToText() last, since it measures what is already there; changeEvent()
 * measures again when the font or style changes.
 */
#include "ui/sheets/TextSheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/TextStyle.h"

namespace bellwick {

TextSheet::TextSheet(const QString& objectName, const QString& heading, QWidget* parent)
    : QDialog(parent), heading_(new QLabel(heading, this)) {
    setObjectName(objectName);
    setWindowTitle(heading);
    setWindowModality(Qt::WindowModal);
    // The sheet must be created with `new`, and a bare pointer to it is no good after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    QFont font = this->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.1 : 11.0);
    heading_->setFont(font);
    heading_->setWordWrap(true);
    layout->addWidget(heading_);
}

QLabel* TextSheet::addText(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setFont(TextStyle::footnote(this));
    TextStyle::secondary(label);
    layout()->addWidget(label);
    return label;
}

QHBoxLayout* TextSheet::addButtonRow() {
    auto* row = new QHBoxLayout;
    // The cast relies on the constructor's QVBoxLayout; QLayout itself has no addLayout().
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    return row;
}

void TextSheet::fitToText() {
    const int padding = fontMetrics().averageCharWidth();
    // sizeHint() ignores the minimum width, so repeated calls don't add up: a hint of 80 with
    // padding 7 gives 94 each time.
    for (auto* button : findChildren<QPushButton*>())
        button->setMinimumWidth(button->sizeHint().width() + 2 * padding);
    const int width = std::max(380, layout()->minimumSize().width());
    setFixedSize(width, layout()->totalHeightForWidth(width));
}

void TextSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitToText();
}

}  // namespace bellwick

/*
 * Lays out a magnifier, a frameless text field and a clear button on a panel the bar paints
 * itself. The field's text decides whether the clear button shows, and the field's focus decides
 * how strong the outline is. The bar learns of focus changes and of Esc through an event filter on
 * the field, since those events go to the field and not to the bar.
 */
#include "ui/controls/SearchBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "qt/Symbols.h"
#include "ui/controls/RoundedPanel.h"
#include "ui/controls/SymbolView.h"
#include "ui/controls/TextStyle.h"

namespace bellwick {

SearchBar::SearchBar(const QString& placeholder, QWidget* parent)
    : QFrame(parent), field_(new QLineEdit(this)), clear_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    // The icons take the height of a text line, so they follow the bar's font as it is at
    // construction.
    const int size = fontMetrics().height();
    auto* glass = new SymbolView("magnifyingglass", size, QStringLiteral("Search"), this);
    TextStyle::secondary(glass);
    layout->addWidget(glass);
    field_->setFrame(false);
    field_->setPlaceholderText(placeholder);
    field_->setAccessibleName(placeholder);
    // The bar's colour shows through the field.
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(palette);
    field_->installEventFilter(this);
    layout->addWidget(field_, 1);
    tintClearButton();
    clear_->setAutoRaise(true);
    clear_->setAccessibleName(QStringLiteral("Clear search"));
    clear_->setToolTip(QStringLiteral("Clear search"));
    clear_->setIconSize(QSize(size, size));
    clear_->hide();
    layout->addWidget(clear_);
    // textChanged also comes for text set by code, so the button is right after clear() and
    // setText() as well.
    connect(field_, &QLineEdit::textChanged, this,
            [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
    connect(clear_, &QToolButton::clicked, this, [this] {
        field_->clear();
        // The click may have taken the focus from the field, and clearing is mostly followed by
        // typing again.
        field_->setFocus();
    });
}

void SearchBar::tintClearButton() {
    // The icon is made in one fixed colour, so it has to be made anew when the palette changes.
    clear_->setIcon(symbolIcon("xmark.circle.fill", TextStyle::secondaryColor(palette())));
}

void SearchBar::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) tintClearButton();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();  // the outline shows where the keyboard is
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !field_->text().isEmpty()) {
        // Esc is used up only while there is text to clear; in an empty field it goes on, for
        // example to close a dialog.
        field_->clear();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void SearchBar::paintEvent(QPaintEvent*) {
    QColor outline = palette().color(QPalette::WindowText);
    // Three times as opaque with the keyboard in the field; the update() in eventFilter() is what
    // brings this repaint.
    outline.setAlphaF(field_->hasFocus() ? 0.45 : 0.15);
    paintRoundedPanel(*this, 8, outline);
}

}  // namespace bellwick

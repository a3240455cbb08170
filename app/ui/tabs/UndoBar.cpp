#include "ui/tabs/UndoBar.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "sounds/SoundUndo.h"
#include "ui/controls/RoundedPanel.h"
#include "ui/controls/SymbolButton.h"
#include "ui/tabs/SoundListModel.h"

namespace bellwick {
namespace {

constexpr int shownName = 280;  // pixels of the name, at most

}  // namespace

QString UndoBar::message(const QString& name) {
    return QStringLiteral("Removed \u201C") + name + QStringLiteral("\u201D \u00B7");
}

UndoBar::UndoBar(SoundUndo& undo, Undone undone, QWidget* parent)
    : QFrame(parent),
      offer_(undo),
      undone_(std::move(undone)),
      text_(new QLabel(this)),
      undo_(new QToolButton(this)),
      close_(new SymbolButton("xmark.circle.fill", QStringLiteral("Close"), QStringLiteral("Close"),
                              this)) {
    setObjectName(QStringLiteral("undoBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 4, 4);
    layout->setSpacing(6);
    text_->setTextFormat(Qt::PlainText);
    // Long names are shortened, so the bar never widens the window.
    text_->setMinimumWidth(40);
    layout->addWidget(text_);
    // Text only and close to the message: "Removed “Thud” · Undo".
    undo_->setText(QStringLiteral("Undo"));
    undo_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    undo_->setAutoRaise(true);
    undo_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(undo_);
    layout->addStretch(1);
    layout->addWidget(close_);
    connect(undo_, &QToolButton::clicked, this, [this] { takeBack(); });
    connect(close_, &QToolButton::clicked, this, [this] { offer_.close(); });
    // Focus anywhere in the window can move in or out of the bar.
    connect(qApp, &QApplication::focusChanged, this, [this] { holdWhileUsed(); });
    observation_ = offer_.subscribe([this] { refresh(); });
    refresh();
}

void UndoBar::takeBack() {
    if (auto restored = offer_.undo(); restored && undone_) undone_(*restored);
}

void UndoBar::refresh() {
    const auto offered = offer_.offered();
    if (!offered) {
        pointerIn_ = false;
        hide();
        return;
    }
    // A built-in with its voice: several voices have a "Charger In 1".
    QString name = SoundListModel::displayName(*offered);
    if (const std::string category = offer_.offeredCategory(); !category.empty())
        name += QStringLiteral(" \u2014 ") + QString::fromStdString(category);
    text_->setText(message(text_->fontMetrics().elidedText(name, Qt::ElideMiddle, shownName)));
    text_->setToolTip(QFile::decodeName(offered->filename().string().c_str()));
    // The button says what it would bring back to a screen reader, which hears it alone.
    undo_->setAccessibleName(QStringLiteral("Undo"));
    undo_->setAccessibleDescription(QStringLiteral("Removed \u201C") + name +
                                    QStringLiteral("\u201D"));
    setAccessibleName(QStringLiteral("Removed \u201C") + name + QStringLiteral("\u201D"));
    show();
    QAccessibleEvent shown(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
}

void UndoBar::holdWhileUsed() {
    const bool focused = isAncestorOf(QApplication::focusWidget());
    offer_.hold(isVisible() && (pointerIn_ || focused));
}

void UndoBar::enterEvent(QEnterEvent* event) {
    QFrame::enterEvent(event);
    pointerIn_ = true;
    holdWhileUsed();
}

void UndoBar::leaveEvent(QEvent* event) {
    QFrame::leaveEvent(event);
    pointerIn_ = false;
    holdWhileUsed();
}

void UndoBar::paintEvent(QPaintEvent*) {
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.2);
    paintRoundedPanel(*this, 6, outline);
}

}  // namespace bellwick

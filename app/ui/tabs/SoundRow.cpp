/*
 * Builds a row's labels and icon buttons once, then refills them as the list hands it other
 * sounds. bind() swaps in the name, flags and callbacks, while setPlaying() and setCurrent() add
 * the state around them. Clicks look up the callbacks held at that moment, so the connections
 * survive rebinding. setCurrent() reads which buttons bind() hid, so it has to come after it.
 */
#include "ui/tabs/SoundRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "qt/Symbols.h"
#include "ui/controls/TextStyle.h"

namespace bellwick {
namespace {

QToolButton* iconButton(std::string_view symbol, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    // On the list's base colour: the list's text colour.
    button->setIcon(symbolIcon(symbol, QPalette::Text));
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setToolTip(name);
    // Tab stops only on the current row (see setCurrent).
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Writes only what differs, so rebinding to the same sound raises no needless change events.
// "Rename" and "Thud" give the accessible name "Rename Thud" but the tooltip "Rename".
void nameFor(QToolButton* button, const QString& action, const QString& sound) {
    const QString full = action + QLatin1Char(' ') + sound;
    if (button->accessibleName() != full) button->setAccessibleName(full);
    if (button->toolTip() != action) button->setToolTip(action);
}

}  // namespace

SoundRow::SoundRow(QWidget* parent)
    : QWidget(parent),
      nameLabel_(new QLabel(this)),
      extension_(new QLabel(this)),
      builtIn_(new QLabel(QStringLiteral("Built-in"), this)),
      play_(iconButton("play.circle", QStringLiteral("Preview"), this)),
      rename_(iconButton("pencil", QStringLiteral("Rename"), this)),
      delete_(iconButton("trash", QStringLiteral("Delete"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(6);
    // Ignored keeps a long name from widening the row: the label gets what the other columns
    // leave, and elide() fits the text to it.
    nameLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameLabel_->setTextFormat(Qt::PlainText);
    layout->addWidget(nameLabel_, 1);
    extension_->setFont(TextStyle::caption(this));
    TextStyle::secondary(extension_);
    extension_->setFixedWidth(36);
    extension_->setTextFormat(Qt::PlainText);
    layout->addWidget(extension_);
    builtIn_->setFont(TextStyle::caption(this));
    TextStyle::tertiary(builtIn_);
    builtIn_->setFixedWidth(50);
    layout->addWidget(builtIn_);
    for (QToolButton* b : {play_, rename_, delete_}) layout->addWidget(b);
    // Rows keep the places of what they lack, so the columns line up.
    for (QWidget* w : {static_cast<QWidget*>(rename_), static_cast<QWidget*>(builtIn_)}) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
    }
    // The function is copied before the call, since an action may lead to bind() replacing
    // actions_ while it still runs.
    connect(play_, &QToolButton::clicked, this, [this] {
        if (auto a = actions_.onPlay) a();
    });
    connect(rename_, &QToolButton::clicked, this, [this] {
        if (auto a = actions_.onRename) a();
    });
    connect(delete_, &QToolButton::clicked, this, [this] {
        if (auto a = actions_.onDelete) a();
    });
}

void SoundRow::bind(const QString& sound, const QString& extension, bool isBuiltIn,
                    Actions actions) {
    actions_ = std::move(actions);
    if (sound != name_) {
        name_ = sound;
        setAccessibleName(sound);
        elide();
    }
    if (extension_->text() != extension) extension_->setText(extension);
    isBuiltIn_ = isBuiltIn;
    builtIn_->setVisible(isBuiltIn);
    // An empty callback hides its button, so actions_ must already hold the new set here.
    rename_->setVisible(bool(actions_.onRename));
    delete_->setVisible(bool(actions_.onDelete));
    // Each button names its sound: a screen reader hears "Remove Thud", not one more "Delete".
    nameFor(play_, playing_ ? QStringLiteral("Stop") : QStringLiteral("Preview"), sound);
    nameFor(rename_, QStringLiteral("Rename"), sound);
    nameFor(delete_, isBuiltIn ? QStringLiteral("Remove") : QStringLiteral("Delete"), sound);
}

void SoundRow::setPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    play_->setIcon(symbolIcon(playing ? "stop.circle" : "play.circle"));
    nameFor(play_, playing ? QStringLiteral("Stop") : QStringLiteral("Preview"), name_);
}

void SoundRow::setCurrent(bool current) {
    // isHidden() is the button's own flag, so a row not yet on screen still gets its Tab stops.
    for (QToolButton* b : buttons())
        b->setFocusPolicy(current && !b->isHidden() ? Qt::TabFocus : Qt::NoFocus);
}

std::vector<QToolButton*> SoundRow::buttons() const { return {play_, rename_, delete_}; }

void SoundRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elide();
}

void SoundRow::elide() {
    // Without a width yet, the full name stands in until a resize. Eliding starts from name_, not
    // from the label's shortened text, so a widened row regains the letters it lost.
    const int width = nameLabel_->width();
    nameLabel_->setText(
        width > 0 ? nameLabel_->fontMetrics().elidedText(name_, Qt::ElideMiddle, width) : name_);
}

}  // namespace bellwick

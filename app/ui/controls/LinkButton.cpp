/*
 * Draws a link by hand and gives it the behaviour of a button. sizeHint() and paintEvent() share
 * the same padding, icon gap and icon size, so a change to one must be made in the other.
 */
#include "ui/controls/LinkButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "ui/controls/AccessibleControls.h"

namespace bellwick {
namespace {

constexpr int padding = 2;  // room for the focus frame
constexpr int iconGap = 4;

}  // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    installAccessibleControls();
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkButton::setColorRole(QPalette::ColorRole role) {
    role_ = role;
    // Only the colour changes, never the size, so a repaint is enough.
    update();
}

QColor LinkButton::textColor() const {
    // The Active group is used even when the window is in the background, so the link keeps its
    // colour there.
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, role_);
}

QSize LinkButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (!icon().isNull()) {
        width += iconSize().width() + iconGap;
        height = std::max(height, iconSize().height());
    }
    return {width + 2 * padding, height + 2 * padding};
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect().adjusted(padding, padding, -padding, -padding);
    if (!icon().isNull()) {
        const QRect iconArea(area.left(), area.top() + (area.height() - iconSize().height()) / 2,
                             iconSize().width(), iconSize().height());
        icon().paint(&painter, iconArea, Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // QRect::right() is the last pixel inside, hence the + 1. With a 16-pixel icon at 2,
        // right() is 17 and the text starts at 22, which is the 2 + 16 + 4 that sizeHint() counts.
        area.setLeft(iconArea.right() + 1 + iconGap);
    }
    QFont underlined = font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.setPen(textColor());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void LinkButton::keyPressEvent(QKeyEvent* event) {
    // Return clicks on the key press itself; other keys, Space among them, go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace bellwick

/*
 * Lets the style paint the whole check box, then, while it is checked, covers the indicator with a
 * tinted box and its own mark. Both colours are derived from the current palette at each paint, so
 * no colour is cached that a theme change could leave stale.
 */
#include "ui/controls/TintedCheckBox.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include "ui/controls/TextStyle.h"

namespace bellwick {

TintedCheckBox::TintedCheckBox(const QString& text, const QColor& tint, QWidget* parent)
    : QCheckBox(text, parent), tint_(tint) {}

QColor TintedCheckBox::fillColour() const {
    return TextStyle::tintColor(tint_, palette(), fillContrast);
}

QColor TintedCheckBox::markColour() const {
    const QColor white(Qt::white), black(Qt::black), fill = fillColour();
    return TextStyle::contrastRatio(white, fill) >= TextStyle::contrastRatio(black, fill) ? white
                                                                                          : black;
}

void TintedCheckBox::paintEvent(QPaintEvent* event) {
    QCheckBox::paintEvent(event);
    if (!isChecked()) return;
    QStyleOptionButton option;
    initStyleOption(&option);
    // The half-pixel inset centres the one-pixel outline on the pixel grid and keeps it inside the
    // indicator.
    const QRectF box = QRectF(style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this))
                           .adjusted(0.5, 0.5, -0.5, -0.5);
    if (box.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = fillColour();
    // Only the box turns translucent; the mark's colour is still chosen against the opaque fill.
    if (!isEnabled()) fill.setAlphaF(0.5f);
    painter.setPen(QPen(fill.darker(115), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 2, 2);
    QPainterPath mark;
    // Points are fractions of the box, so the mark scales with the style's indicator. A 14-pixel
    // box gives a stroke 2 wide; below 10.5 the minimum of 1.5 applies.
    mark.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    mark.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.30);
    painter.setPen(QPen(markColour(), std::max(1.5, box.width() / 7.0), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
}

}  // namespace bellwick

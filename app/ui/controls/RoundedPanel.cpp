/*
 * Fills and outlines one antialiased path, so both share the same corners.
 */
#include "ui/controls/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace bellwick {

void paintRoundedPanel(QWidget& widget, qreal radius, const QColor& outline) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the stroke inside: at width 100 the path's right edge is 99.5 and
    // the pen covers 99 to 100.
    path.addRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, widget.palette().color(QPalette::Base));
    painter.setPen(QPen(outline, 1));
    painter.drawPath(path);
}

}  // namespace bellwick

#pragma once

#include <QColor>

class QWidget;

namespace bellwick {

// Paints the widget's background as a rounded panel: the palette's base colour with a one-pixel
// outline. Called from the widget's paintEvent.
void paintRoundedPanel(QWidget& widget, qreal radius, const QColor& outline);

}  // namespace bellwick

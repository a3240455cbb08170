#pragma once

#include <QIcon>
#include <QImage>

namespace bellwick {

inline constexpr int trayIconHeight = 18;

// The image scaled so its height is 18 and its width follows; null when it has no area.
QImage scaledTrayIcon(const QImage& image, qreal devicePixelRatio = 1.0);

// The "TrayIcon" resource at 18 px high (and at twice that for dense screens), in its own
// colours; a null icon when the resource is missing.
QIcon loadTrayIcon();

}  // namespace bellwick

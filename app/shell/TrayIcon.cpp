/*
 * Loads the tray picture and scales it to the tray's height, once for ordinary and once for dense
 * screens.
 */
#include "shell/TrayIcon.h"

#include <QPixmap>
#include <cmath>

#include "qt/Symbols.h"

namespace bellwick {

QImage scaledTrayIcon(const QImage& image, qreal devicePixelRatio) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
    // A 64x32 image at ratio 2 gets the factor 18 * 2 / 32 = 1.125 and becomes 72x36 pixels.
    const qreal factor = trayIconHeight * devicePixelRatio / image.height();
    // A very narrow image could round to width 0, which would leave nothing to show.
    const int width = std::max(1, int(std::lround(image.width() * factor)));
    const int height = int(std::lround(trayIconHeight * devicePixelRatio));
    QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

QIcon loadTrayIcon() {
    initShellResources();
    const QImage image(QStringLiteral(":/TrayIcon"));
    if (image.isNull()) return {};
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) icon.addPixmap(QPixmap::fromImage(scaledTrayIcon(image, ratio)));
    return icon;
}

}  // namespace bellwick

/*
 * Builds the tray icon from the embedded image, once for normal and once for double-density
 * screens, at one logical height.
 */
#include "shell/MenuBarIcon.h"

#include <QPixmap>
#include <cmath>

#include "shell/Symbols.h"

namespace bellwick {

QImage scaledMenuBarIcon(const QImage& image, qreal devicePixelRatio) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
    const qreal factor = menuBarIconHeight * devicePixelRatio / image.height();
    // Width follows the source's proportions, but a very narrow image still gets one pixel.
    const int width = std::max(1, int(std::lround(image.width() * factor)));
    const int height = int(std::lround(menuBarIconHeight * devicePixelRatio));
    QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Makes the doubled image count as the same logical size, not as a larger icon.
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

QIcon loadMenuBarIcon() {
    initShellResources();
    const QImage image(QStringLiteral(":/MenuBarIcon"));
    if (image.isNull()) return {};
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(scaledMenuBarIcon(image, ratio)));
    return icon;
}

}  // namespace bellwick

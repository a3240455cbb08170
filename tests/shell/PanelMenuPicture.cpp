/*
 * Paints the entries of an exported menu into an image, the way a panel that draws the menu itself
 * could show them. A first pass adds up the row heights to size the image; a second draws the rows
 * with the same heights, so the two must stay in step.
 */
#include "PanelMenuPicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace bellwick::test {

QImage panelMenuPicture(const std::vector<MenuEntry>& entries, const QColor& background,
                        const QColor& text) {
    constexpr int rowHeight = 26, separatorHeight = 9, width = 260, iconSize = 16;
    // The 8 covers a margin of 4 above and 4 below the rows. Two items and a separator give 8 + 26
    // + 26 + 9 = 69.
    int height = 8;
    for (const auto& e : entries) height += e.isSeparator() ? separatorHeight : rowHeight;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    int y = 4;
    for (const auto& e : entries) {
        if (e.isSeparator()) {
            QColor line = text;
            line.setAlphaF(0.25f);
            p.setPen(line);
            p.drawLine(8, y + separatorHeight / 2, width - 8, y + separatorHeight / 2);
            y += separatorHeight;
            continue;
        }
        QColor ink = text;
        // The fainter ink applies to box, tick and label, but the icon is drawn unchanged.
        if (!e.enabled) ink.setAlphaF(0.45f);
        int x = 8;
        if (e.toggleType == QLatin1String("checkmark")) {
            // The half pixels centre the one-pixel outline on whole pixels, which keeps it sharp
            // under antialiasing.
            const QRectF box(x + 0.5, y + 5.5, 15, 15);
            p.setPen(QPen(ink, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 2, 2);
            // Any state other than 1 leaves the box empty.
            if (e.toggleState == 1) {
                QPainterPath tick;
                tick.moveTo(box.left() + 3.5, box.center().y());
                tick.lineTo(box.left() + 6.5, box.bottom() - 3.5);
                tick.lineTo(box.right() - 3, box.top() + 3.5);
                p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPath(tick);
            }
        }
        // Moves on even without a check box, so all icons start at 30 and all labels at 54.
        x += 22;
        QImage icon;
        // Embedded PNG data comes first. The theme icon is tried when there is no data or it
        // doesn't load, and if that fails too the space stays blank.
        if (!e.iconData.isEmpty()) icon.loadFromData(e.iconData, "PNG");
        if (icon.isNull() && !e.iconName.isEmpty())
            icon = QIcon::fromTheme(e.iconName).pixmap(iconSize).toImage();
        if (!icon.isNull())
            p.drawImage(QRect(x, y + (rowHeight - iconSize) / 2, iconSize, iconSize), icon);
        x += iconSize + 8;
        p.setPen(ink);
        p.drawText(QRect(x, y, width - x - 8, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   e.label);
        y += rowHeight;
    }
    return image;
}

}  // namespace bellwick::test

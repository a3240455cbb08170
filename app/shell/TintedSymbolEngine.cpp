/*
 * Draws an SVG symbol in one flat colour, at the size and pixel density asked for. Both ways in,
 * pixmap and paint, end in scaledPixmap, which asks for the mode's colour, looks in QPixmapCache
 * and renders only on a miss. The colour is part of the cache key, so a palette change leads to a
 * new drawing instead of a stale one.
 */
#include "shell/TintedSymbolEngine.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace bellwick {

TintedSymbolEngine::TintedSymbolEngine(QString svgPath, std::optional<QColor> colour)
    : path_(std::move(svgPath)), colour_(colour) {}

// A fixed colour wins over the palette and only fades to half opacity when disabled. Without one
// the palette is read at each call, so nothing has to be updated when the theme changes.
QColor TintedSymbolEngine::colour(QIcon::Mode mode) const {
    if (colour_) {
        QColor c = *colour_;
        if (mode == QIcon::Disabled) c.setAlphaF(0.5f);
        return c;
    }
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        default:
            return palette.color(QPalette::Active, QPalette::WindowText);
    }
}

QPixmap TintedSymbolEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State,
                                         qreal scale) {
    const QSize pixels = size * scale;
    // A size without area gives a null pixmap before a painter is opened on an image that cannot
    // hold one.
    if (pixels.isEmpty()) return {};
    const QColor c = colour(mode);
    const QString cacheKey = QStringLiteral("bellwick-symbol:%1:%2x%3:%4")
                                 .arg(path_)
                                 .arg(pixels.width())
                                 .arg(pixels.height())
                                 .arg(c.rgba(), 8, 16);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) return cached;

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path_);
    {
        QPainter painter(&image);
        // The drawing keeps its proportions: one of 24x12 in 36x36 pixels becomes 36x18, centred
        // with 9 empty pixels above and below.
        QSizeF drawn = renderer.defaultSize().scaled(pixels, Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), drawn);
        target.moveCenter(QRectF(image.rect()).center());
        renderer.render(&painter, target);
        // Every stroke and fill takes the one colour, keeping its coverage.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), c);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(scale);
    QPixmapCache::insert(cacheKey, result);
    return result;
}

QPixmap TintedSymbolEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

void TintedSymbolEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                               QIcon::State state) {
    // A painter without a device counts as an ordinary screen of ratio 1.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
}

QSize TintedSymbolEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) { return size; }

QIconEngine* TintedSymbolEngine::clone() const { return new TintedSymbolEngine(*this); }

}  // namespace bellwick

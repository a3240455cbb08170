/*
 * Draws an SVG as a mask and fills it with one colour. Both paint and pixmap go through
 * scaledPixmap, which settles the colour for the mode first and then looks in the shared pixmap
 * cache before rendering.
 */
#include "qt/TintedSymbolEngine.h"

#include <algorithm>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace bellwick {

TintedSymbolEngine::TintedSymbolEngine(QString svgPath, Tint tint)
    : path_(std::move(svgPath)), tint_(tint) {}

QColor TintedSymbolEngine::colour(QIcon::Mode mode) const {
    if (const auto* fixed = std::get_if<QColor>(&tint_)) {
        QColor c = *fixed;
        if (mode == QIcon::Disabled) c.setAlphaF(0.5f);
        return c;
    }
    const auto role = std::get<QPalette::ColorRole>(tint_);
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, role);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        default:
            return palette.color(QPalette::Active, role);
    }
}

// Qt hands the size in device pixels already, with the ratio they are for.
QPixmap TintedSymbolEngine::scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State,
                                         qreal scale) {
    if (pixels.isEmpty()) return {};
    const QColor c = colour(mode);
    // The key holds the resolved colour, so a changed palette leads to a new entry instead of a
    // stale pixmap.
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
        // Fits the drawing without distortion and centres it: a square one in 48x32 pixels becomes
        // 32x32, starting at x = 8.
        QSizeF drawn = renderer.defaultSize().scaled(pixels, Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), drawn);
        target.moveCenter(QRectF(image.rect()).center());
        renderer.render(&painter, target);
        // The painter must let go of the image before its pixels are rewritten directly.
        painter.end();
        // White details on a filled shape (a check in a seal, the hands of a clock) are cut
        // out, so the tint does not drown them in the shape's colour.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Without this, the grey of a half-covered edge pixel would be darkened by its
                // alpha and count as more ink.
                const QRgb p = qUnpremultiply(line[x]);
                // White gives 0 and a grey of 0x50 or darker gives 255. In between it is linear:
                // grey 128 gives 127 * 255 / 175 = 185, which then scales the pixel's alpha.
                const int ink = std::clamp((255 - qGray(p)) * 255 / (255 - 0x50), 0, 255);
                line[x] = qPremultiply(qRgba(0, 0, 0, qAlpha(p) * ink / 255));
            }
        }
        painter.begin(&image);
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
    // The rectangle is in logical units: 16x16 at a ratio of 2 is rendered as 32x32 pixels, and
    // the pixmap carries the ratio.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
}

QSize TintedSymbolEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) { return size; }

QIconEngine* TintedSymbolEngine::clone() const { return new TintedSymbolEngine(*this); }

}  // namespace bellwick

/*
 * Renders an SVG symbol into pixmaps coloured from the application palette, which is read again at
 * each request. paint() and pixmap() both go through scaledPixmap(), which recolours a copy of the
 * SVG text, renders it and keeps the result in this engine's cache.
 */
#include "shell/PaletteSvgIconEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

namespace bellwick {
namespace {

QColor inkFor(QIcon::Mode mode) {
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::HighlightedText);
        // Normal and Active icons both end here.
        default:
            return palette.color(QPalette::WindowText);
    }
}

}  // namespace

PaletteSvgIconEngine::PaletteSvgIconEngine(QByteArray svg, QByteArray ink)
    : svg_(std::move(svg)), ink_(std::move(ink)) {}

// The copy gets the sources only and starts with an empty cache.
QIconEngine* PaletteSvgIconEngine::clone() const { return new PaletteSvgIconEngine(svg_, ink_); }

void PaletteSvgIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                 QIcon::State state) {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
}

QPixmap PaletteSvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap PaletteSvgIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State,
                                           qreal scale) {
    const QColor ink = inkFor(mode);
    // A 16x16 request at scale 2.0 is rendered on 32x32 pixels; the ratio set on the pixmap below
    // makes it lay out as 16x16 again.
    const QSize pixels = size * scale;
    const QString key = QStringLiteral("%1x%2-%3-%4")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ink.name(QColor::HexArgb))
                            .arg(QGuiApplication::palette().color(QPalette::Window).name());
    if (auto found = cache_.constFind(key); found != cache_.constEnd()) return *found;
    QByteArray svg = svg_;
    svg.replace(ink_, ink.name(QColor::HexRgb).toLatin1());
    // White details are cut-outs: they show the window behind the symbol.
    svg.replace("#ffffff", QGuiApplication::palette().color(QPalette::Window).name().toLatin1());
    QSvgRenderer renderer(svg);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised memory, and the SVG need not cover it all.
    image.fill(Qt::transparent);
    {
        // The scope ends this painter before another one opens on the same image; a paint device
        // takes one active painter at a time.
        QPainter painter(&image);
        renderer.render(&painter);
    }
    // The colour put into the SVG text is plain RGB, so a translucent ink gets its alpha here.
    // DestinationIn multiplies what is drawn by the fill's alpha: with an ink alpha of 128, opaque
    // pixels end at about half strength.
    if (ink.alphaF() < 1.0) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(), QColor(0, 0, 0, ink.alpha()));
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(scale);
    cache_.insert(key, pixmap);
    return pixmap;
}

}  // namespace bellwick

#pragma once

#include <QByteArray>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>

namespace bellwick {

// Draws a one-colour SVG symbol in the palette's text colour of the moment, at the pixel ratio
// asked for: sharp at any scale, and readable on light and dark themes alike.
class PaletteSvgIconEngine final : public QIconEngine {
  public:
    // `ink` is the colour the drawing uses; it is replaced by the palette's.
    PaletteSvgIconEngine(QByteArray svg, QByteArray ink);

    QIconEngine* clone() const override;
    QString key() const override { return QStringLiteral("bellwick-palette-svg"); }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;

  private:
    QByteArray svg_;
    QByteArray ink_;
    QHash<QString, QPixmap> cache_;
};

}  // namespace bellwick

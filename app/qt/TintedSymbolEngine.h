#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>
#include <optional>

namespace bellwick {

// A one-colour SVG drawing painted in a colour of its own: a fixed one, or else the
// application palette's text colour for the icon's mode, looked up each time it paints.
class TintedSymbolEngine final : public QIconEngine {
  public:
    TintedSymbolEngine(QString svgPath, std::optional<QColor> colour);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override { return QStringLiteral("TintedSymbolEngine"); }

    // The colour a pixmap in this mode gets now.
    QColor colour(QIcon::Mode mode) const;

  private:
    QString path_;
    std::optional<QColor> colour_;
};

}  // namespace bellwick

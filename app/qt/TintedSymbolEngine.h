#pragma once

#include <QColor>
#include <QIconEngine>
#include <QPalette>
#include <QString>
#include <variant>

namespace bellwick {

// A one-colour SVG drawing painted in a colour of its own: a fixed one, or a role of the
// application palette looked up each time it paints.
class TintedSymbolEngine final : public QIconEngine {
  public:
    using Tint = std::variant<QPalette::ColorRole, QColor>;

    TintedSymbolEngine(QString svgPath, Tint tint);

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
    Tint tint_;
};

}  // namespace bellwick

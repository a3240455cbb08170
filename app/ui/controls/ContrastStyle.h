#pragma once

#include <QHash>
#include <QProxyStyle>

namespace bellwick {

// The application's style with one mend: a check box whose box the style draws too faint to
// find (Fusion's on a dark palette is 1.2:1 on the window) gets an edge of 3:1, as the outline
// of a control needs, checked or not. What the style draws is measured, so styles with a clear
// box of their own are left as they are.
class ContrastStyle final : public QProxyStyle {
    Q_OBJECT
  public:
    explicit ContrastStyle(QStyle* base);

    // Wraps the application's current style, once.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    static constexpr double edgeContrast = 3.0;

  private:
    bool edgeVisible(const QStyleOption& option, const QWidget* widget) const;

    // What was measured, by size, colours and state.
    mutable QHash<QString, bool> measured_;
};

}  // namespace bellwick

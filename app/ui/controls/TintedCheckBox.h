#pragma once

#include <QCheckBox>
#include <QColor>

namespace bellwick {

// A check box whose box is filled with a tint while it is on, the mark in black or white,
// whichever reads better on the tint; off, the style draws it as any other. The tint is made as
// light or dark as the palette needs for the box to stand out at 3:1, as a control's edge must.
class TintedCheckBox final : public QCheckBox {
    Q_OBJECT
  public:
    TintedCheckBox(const QString& text, const QColor& tint, QWidget* parent = nullptr);

    static constexpr double fillContrast = 3.0;

    const QColor& tint() const { return tint_; }
    // The box's colour while on, in the palette it has now.
    QColor fillColour() const;
    QColor markColour() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor tint_;
};

}  // namespace bellwick

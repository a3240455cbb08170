#pragma once

#include <QCheckBox>
#include <QColor>

namespace bellwick {

// A check box whose box is filled with a tint while it is on, the mark in black or white,
// whichever reads better on the tint; off, the style draws it as any other.
class TintedCheckBox final : public QCheckBox {
    Q_OBJECT
  public:
    TintedCheckBox(const QString& text, const QColor& tint, QWidget* parent = nullptr);

    const QColor& tint() const { return tint_; }
    QColor markColour() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor tint_;
};

}  // namespace bellwick

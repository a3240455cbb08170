#pragma once

#include <QAbstractButton>
#include <QPalette>

namespace bellwick {

// A link: underlined text, with an optional symbol before it, that is reached with Tab and
// activated with a click, Space or Return. Screen readers see it as a link. The colour is read
// from the palette at every paint, so it follows a change to the light or dark theme.
class LinkButton final : public QAbstractButton {
    Q_OBJECT
  public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);

    // The palette colour of the text: the link colour unless told otherwise.
    void setColorRole(QPalette::ColorRole role);
    QPalette::ColorRole colorRole() const { return role_; }
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPalette::ColorRole role_ = QPalette::Link;
};

}  // namespace bellwick

#pragma once

#include <QFrame>

class QLineEdit;
class QToolButton;

namespace bellwick {

// A search field on a rounded control-coloured bar: the magnifier, the field and a clear button
// that shows as soon as anything is typed, spaces included. Esc in the field clears it too.
class SearchBar final : public QFrame {
  public:
    explicit SearchBar(const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit& field() { return *field_; }
    QToolButton& clearButton() { return *clear_; }

  protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void tintClearButton();

    QLineEdit* field_;
    QToolButton* clear_;
};

}  // namespace bellwick

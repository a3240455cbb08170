#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;

namespace bellwick {

// A window-modal sheet of a heading, text that wraps and a row of buttons, deleted when it
// closes and as tall as its text needs under any font.
class TextSheet : public QDialog {
    Q_OBJECT

  public:
    TextSheet(const QString& objectName, const QString& heading, QWidget* parent);

  protected:
    // The secondary text under the heading, wrapped.
    QLabel* addText(const QString& text);
    // The row at the bottom, empty; fill it, then call fitToText().
    QHBoxLayout* addButtonRow();
    // Room around each button's text (styles leave a few pixels and draw the default button's
    // thicker frame into them), and the height the wrapped text needs at the sheet's width: a
    // top-level layout does not size a wrapped label by its width, so a font would cut it off.
    void fitToText();
    void changeEvent(QEvent* event) override;

    QLabel* heading() const { return heading_; }

  private:
    QLabel* heading_;
};

}  // namespace bellwick

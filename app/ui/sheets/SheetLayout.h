#pragma once

#include <QFont>

class QDialog;
class QWidget;

namespace bellwick {

// What the sheets with a heading, wrapped text and a row of buttons share.
class SheetLayout {
  public:
    // The heading's font: the sheet's, bold and a little larger.
    static QFont headline(const QWidget& sheet);
    // Room around each button's text (styles leave a few pixels and draw the default button's
    // thicker frame into them), and the height the wrapped text needs at the sheet's width: a
    // top-level layout does not size a wrapped label by its width, so a font would cut it off.
    static void fitToText(QDialog& sheet, int minimumWidth);
};

}  // namespace bellwick

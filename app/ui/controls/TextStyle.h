#pragma once

#include <QFont>

class QLabel;
class QWidget;

namespace bellwick {

// The secondary and tertiary text styles and the smaller fonts, taken from the palette and the
// application font so light and dark themes and the desktop's font size all read well.
class TextStyle {
  public:
    static QFont caption(const QWidget* widget);   // section footers, notes
    static QFont footnote(const QWidget* widget);  // slightly larger than the caption
    static void secondary(QLabel* label);          // the palette's placeholder-text colour
    static void tertiary(QWidget* widget);         // the palette's disabled-text colour
};

}  // namespace bellwick

#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

namespace bellwick {

// The secondary and tertiary text styles and the smaller fonts, taken from the palette and the
// application font so light and dark themes and the desktop's font size all read well.
//
// Secondary and tertiary text keep the theme's own dimming where it reads well enough, and come
// closer to the text colour where it does not: themes' placeholder and disabled colours fall to
// 2:1 and below. Either keeps a contrast of 4.5:1 at least on every surface the window paints
// (the window, buttons, lists and the shades styles give group boxes and tab pages).
class TextStyle {
  public:
    static QFont caption(const QWidget* widget);      // section footers, notes
    static QFont footnote(const QWidget* widget);     // slightly larger than the caption
    static QFont subheadline(const QWidget* widget);  // just under the body text
    static QFont title2(const QWidget* widget);       // a sheet's heading, semibold

    // The widget's text in the style, kept up as its palette changes (a theme turning dark).
    static void secondary(QWidget* widget);
    static void tertiary(QWidget* widget);
    // The widget's text in a tint (the green of a note that all is well, the orange of one that
    // asks for something), made readable on its palette and kept so as that changes.
    static void tinted(QWidget* widget, const QColor& tint);

    // The colours of the styles for a palette.
    static QColor secondaryColor(const QPalette& palette);
    static QColor tertiaryColor(const QPalette& palette);
    // A tint as it reads on a palette: its hue and saturation kept, its lightness moved away from
    // the window's until it reaches `target` on every surface (the tint as it is, when it does).
    static QColor tintColor(const QColor& tint, const QPalette& palette,
                            double target = tintContrast);

    static constexpr double secondaryContrast = 5.5;
    static constexpr double tertiaryContrast = 4.6;
    static constexpr double tintContrast = 4.6;
    // The least contrast of the colour on the surfaces the window paints in this palette.
    static double leastContrast(const QColor& colour, const QPalette& palette);
    // WCAG 2 contrast ratio; a translucent colour counts as drawn over the other one.
    static double contrastRatio(const QColor& foreground, const QColor& background);
};

}  // namespace bellwick

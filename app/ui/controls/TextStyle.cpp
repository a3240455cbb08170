/*
 * Works out readable text colours from a palette and keeps widgets painted in them. Candidates are
 * made opaque over the window, measured against several surfaces, and moved step by step until the
 * lowest contrast reaches a target. The widget-level calls attach a small event filter that
 * repeats this work when the palette or the parent changes. The fonts are plain scalings of the
 * widget's current font.
 */
#include "ui/controls/TextStyle.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <array>
#include <cmath>
#include <functional>

namespace bellwick {
namespace {

// A font sized in pixels reports a point size of -1, so the pixel size is scaled instead, with a
// floor of 9: 10 px at 0.85 gives 8, raised to 9. A null widget uses the application's default
// font.
QFont scaled(const QWidget* widget, double factor) {
    QFont font = widget ? widget->font() : QFont();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(9, int(font.pixelSize() * factor)));
    return font;
}

// Flattens a translucent colour to an opaque one: white at alpha 0.2 over black gives 0.2 in each
// channel.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    auto channel = [a](double t, double b) { return t * a + b * (1.0 - a); };
    return QColor::fromRgbF(float(channel(top.redF(), bottom.redF())),
                            float(channel(top.greenF(), bottom.greenF())),
                            float(channel(top.blueF(), bottom.blueF())));
}

// Relative luminance, from 0 for black to 1 for white. The channels must be made linear before
// they are weighted, since sRGB values are gamma-encoded.
double luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A share of 0 gives `from`, 1 gives `to`; alpha is dropped.
QColor mixed(const QColor& from, const QColor& to, double share) {
    auto channel = [share](double a, double b) { return float(a + (b - a) * share); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

QColor text(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::WindowText);
}
QColor window(const QPalette& palette) { return palette.color(QPalette::Active, QPalette::Window); }

// The first colour on the way from `start` to the text colour that reaches `target`.
QColor readable(const QColor& start, const QPalette& palette, double target) {
    // Moves in steps of 2.5%, so the result stays as close to the start as the target allows. If
    // none of the 40 candidates passes, the full text colour is returned even where it misses the
    // target itself.
    const QColor full = text(palette);
    constexpr int steps = 40;
    for (int step = 0; step < steps; ++step) {
        const QColor candidate = mixed(start, full, double(step) / steps);
        if (TextStyle::leastContrast(candidate, palette) >= target) return candidate;
    }
    return full;
}

// Keeps a widget's text in a style while its palette changes: the colour is worked out again
// from the text colour the widget would have without it.
class StyledText final : public QObject {
  public:
    using Colour = std::function<QColor(const QPalette&)>;

    // Owned by the widget, so the filter lives exactly as long as what it watches.
    StyledText(QWidget* widget, Colour colour) : QObject(widget), colour_(std::move(colour)) {
        widget->installEventFilter(this);
        apply(widget);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // setPalette() sends a PaletteChange straight back here; the flag stops that from
        // recursing. A new parent can bring a new inherited palette, hence the second event.
        if (!applying_ &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
            apply(static_cast<QWidget*>(watched));
        // The event is only observed; the widget still handles it.
        return false;
    }

  private:
    void apply(QWidget* widget) {
        // applied_ starts out invalid and matches no palette colour, so the first run takes the
        // widget's own text colour. Later runs must not take the styled colour as their source, or
        // each pass would build on the last.
        QPalette palette = widget->palette();
        // Its own text colour, unless that is the one set here: then the one it inherits.
        if (palette.color(QPalette::Active, QPalette::WindowText) == applied_) {
            const QWidget* parent = widget->parentWidget();
            const QPalette inherited = parent ? parent->palette() : QApplication::palette(widget);
            palette.setColor(QPalette::Active, QPalette::WindowText, text(inherited));
        }
        const QColor colour = colour_(palette);
        // Nothing to do when the colour is the same and still in place; this spares a further
        // round of palette events.
        if (colour == applied_ &&
            widget->palette().color(QPalette::Active, QPalette::WindowText) == colour)
            return;
        applied_ = colour;
        // Starts again from the widget's real palette, because the local copy may hold the
        // inherited text colour. The disabled group is left alone, so disabled text keeps the
        // theme's look.
        palette = widget->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive})
            for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, colour);
        applying_ = true;
        widget->setPalette(palette);
        applying_ = false;
    }

    Colour colour_;
    QColor applied_;
    bool applying_ = false;
};

}  // namespace

QFont TextStyle::caption(const QWidget* widget) { return scaled(widget, 0.85); }

QFont TextStyle::footnote(const QWidget* widget) { return scaled(widget, 0.9); }

QFont TextStyle::subheadline(const QWidget* widget) { return scaled(widget, 0.92); }

QFont TextStyle::title2(const QWidget* widget) {
    QFont font = scaled(widget, 1.3);
    font.setWeight(QFont::DemiBold);
    return font;
}

double TextStyle::contrastRatio(const QColor& foreground, const QColor& background) {
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, the highest ratio possible; equal colours
    // give 1. The order of light and dark does not matter.
    const double a = luminance(over(foreground, background)), b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double TextStyle::leastContrast(const QColor& colour, const QPalette& palette) {
    const QColor base = window(palette);
    const std::array surfaces{base, base.darker(104), base.lighter(104),
                              palette.color(QPalette::Active, QPalette::Button),
                              palette.color(QPalette::Active, QPalette::Base)};
    // Starting at the maximum lets the first surface with a lower ratio replace it.
    double least = 21.0;
    for (const QColor& surface : surfaces) least = std::min(least, contrastRatio(colour, surface));
    return least;
}

QColor TextStyle::secondaryColor(const QPalette& palette) {
    // The theme's own secondary colour, drawn over the window.
    const QColor start =
        over(palette.color(QPalette::Active, QPalette::PlaceholderText), window(palette));
    return readable(start, palette, secondaryContrast);
}

QColor TextStyle::tertiaryColor(const QPalette& palette) {
    // Dimmer than the secondary text where the theme leaves room.
    const QColor start = mixed(text(palette), window(palette), 0.55);
    return readable(start, palette, tertiaryContrast);
}

QColor TextStyle::tintColor(const QColor& tint, const QPalette& palette, double target) {
    // In whole 8-bit steps, as it will be painted.
    const QColor start = QColor::fromRgb(over(tint, window(palette)).rgb());
    // A tint that already passes is kept, apart from being flattened and rounded.
    if (leastContrast(start, palette) >= target) return start;
    // Darker on a light window, lighter on a dark one, as the text is.
    const bool darker = luminance(text(palette)) < luminance(window(palette));
    // Greys have no hue and report -1; clamping to 0 is harmless, as their saturation is 0.
    const float hue = std::max(0.0f, start.hslHueF()), saturation = start.hslSaturationF(),
                lightness = start.lightnessF();
    constexpr int steps = 50;
    for (int step = 1; step < steps; ++step) {
        const float share = float(step) / steps;
        // At lightness 0.6 and step 10 the share is 0.2: 0.48 when darkening, 0.68 when
        // lightening. Rounding before measuring matters, since a colour just over the target could
        // fall below it once painted.
        const QColor candidate = QColor::fromRgb(
            QColor::fromHslF(hue, saturation,
                             darker ? lightness * (1 - share) : lightness + (1 - lightness) * share)
                .rgb());
        if (leastContrast(candidate, palette) >= target) return candidate;
    }
    // No lightness of this hue passed, so readability wins over the tint.
    return text(palette);
}

void TextStyle::secondary(QWidget* widget) { new StyledText(widget, &TextStyle::secondaryColor); }

void TextStyle::tertiary(QWidget* widget) { new StyledText(widget, &TextStyle::tertiaryColor); }

void TextStyle::tinted(QWidget* widget, const QColor& tint) {
    // The tint is captured by value because the filter outlives this call.
    new StyledText(widget, [tint](const QPalette& palette) { return tintColor(tint, palette); });
}

}  // namespace bellwick

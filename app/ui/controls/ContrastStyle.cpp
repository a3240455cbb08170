/*
 * Wraps the application's style and lets it draw everything first, then adds a one-pixel edge to
 * enabled check boxes that would hardly stand out from the window. Whether a box needs the edge is
 * measured by drawing it off screen with the base style and reading its pixels; the answer is
 * kept, so later paints only look it up.
 */
#include "ui/controls/ContrastStyle.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyleOption>

#include "ui/controls/TextStyle.h"

namespace bellwick {
namespace {

// A share of 0 gives `from` and 1 gives `to`: a channel going from 1.0 to 0.0 at 0.25 comes out as
// 0.75.
QColor mixed(const QColor& from, const QColor& to, double share) {
    auto channel = [share](double a, double b) { return float(a + (b - a) * share); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

// The dimmest mix of text into the window that reaches the contrast.
QColor edgeColour(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    for (int step = 1; step <= 40; ++step) {
        const QColor candidate = mixed(window, text, step / 40.0);
        if (TextStyle::contrastRatio(candidate, window) >= ContrastStyle::edgeContrast)
            return candidate;
    }
    // Step 40 was already the pure text colour, so this is reached only when even that falls
    // short.
    return text;
}

}  // namespace

ContrastStyle::ContrastStyle(QStyle* base) : QProxyStyle(base) {}

void ContrastStyle::install() {
    if (qobject_cast<ContrastStyle*>(QApplication::style())) return;
    // The old style becomes the base, owned by the new one (QApplication deletes only the
    // styles it owns).
    QApplication::setStyle(new ContrastStyle(QApplication::style()));
}

bool ContrastStyle::edgeVisible(const QStyleOption& option, const QWidget* widget) const {
    const QPalette& palette = option.palette;
    const QColor window = palette.color(QPalette::Window);
    // Position is left out of the key, so equal boxes in different places share one measurement.
    const auto key = QStringLiteral("%2x%3:%4:%5:%6:%7")
                         .arg(option.rect.width())
                         .arg(option.rect.height())
                         .arg(window.rgba())
                         .arg(palette.color(QPalette::Base).rgba())
                         .arg(palette.color(QPalette::WindowText).rgba())
                         .arg(int(option.state & State_Enabled));
    if (auto it = measured_.constFind(key); it != measured_.constEnd()) return *it;
    // The style's own box, empty, drawn on the window's colour: is any of it far enough from
    // it? (A check mark would be.)
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(window);
    {
        QPainter painter(&image);
        QStyleOption moved(option);
        moved.rect.moveTopLeft(QPoint(0, 0));
        moved.state = (moved.state & ~(State_On | State_NoChange)) | State_Off;
        // Asks the base directly: going through this style's own drawPrimitive would come back
        // here before an answer is stored, without end.
        baseStyle()->drawPrimitive(PE_IndicatorCheckBox, &moved, &painter, widget);
    }
    double strongest = 1.0;
    // One pixel is enough, from the edge or the fill, so a box whose fill stands out gets no extra
    // edge.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest =
                std::max(strongest, TextStyle::contrastRatio(image.pixelColor(x, y), window));
    const bool visible = strongest >= edgeContrast;
    measured_.insert(key, visible);
    return visible;
}

void ContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox || !(option->state & State_Enabled) ||
        edgeVisible(*option, widget))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(edgeColour(option->palette), 1));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than its rectangle each way, so a 16 by 16 box is
    // drawn as 15 by 15 to stay inside.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace bellwick

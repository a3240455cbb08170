#include "ui/controls/WrappingLabel.h"

#include <QEvent>

namespace bellwick {

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(true);
}

int WrappingLabel::heightForWidth(int width) const {
    // QLabel's setters are not virtual: a change is noticed here.
    if (Shape now = shape(); !(now == measured_)) {
        forget();
        measured_ = std::move(now);
    }
    for (const Entry& e : heights_)
        if (e.width == width) return e.height;
    const int height = QLabel::heightForWidth(width);
    heights_[next_] = {width, height};
    next_ = (next_ + 1) % heights_.size();
    return height;
}

void WrappingLabel::changeEvent(QEvent* event) {
    // The style's frame is not part of the shape.
    if (event->type() == QEvent::StyleChange) forget();
    QLabel::changeEvent(event);
}

bool WrappingLabel::event(QEvent* event) {
    // Nor are the font metrics of the screen the window is on.
    if (event->type() == QEvent::ScreenChangeInternal) forget();
    return QLabel::event(event);
}

WrappingLabel::Shape WrappingLabel::shape() const {
    return {text(),   font(),           contentsMargins(), margin(),
            indent(), int(alignment()), int(textFormat()), wordWrap()};
}

void WrappingLabel::forget() const {
    heights_.fill({});
    next_ = 0;
}

}  // namespace bellwick

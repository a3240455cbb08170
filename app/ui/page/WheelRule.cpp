/*
 * Filters the events of a scroll area and the widgets in it, and passes a wheel turn over a
 * control to the page's scroll bar unless the control has earned it. Enter and Leave keep
 * restingOn_ current, and a delayed task sets rested_. The wheel branch reads both, together with
 * the keyboard focus.
 */
#include "ui/page/WheelRule.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace bellwick {
namespace {

bool takesTheWheel(const QWidget* w) {
    // QScrollBar is a QAbstractSlider too; leaving it out lets controlAt() climb from a list's bar
    // to the list itself.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w));
}

}  // namespace

WheelRule::WheelRule(QScrollArea& page, MainQueue& queue)
    : QObject(&page), page_(page), queue_(queue) {
    watch(&page);
}

void WheelRule::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watch(child);
}

QWidget* WheelRule::controlAt(QWidget* widget) const {
    // The page's own scroll bars and viewport are the page.
    for (QWidget* w = widget; w && w != &page_; w = w->parentWidget())
        if (takesTheWheel(w) && page_.isAncestorOf(w)) return w;
    return nullptr;
}

void WheelRule::restOn(QWidget* control) {
    // The old wait goes first: a pointer that moves from one control to another after 500 ms owes
    // the second its full 600 ms.
    rest_.cancel();
    restingOn_ = control;
    rested_ = false;
    if (!control) return;
    QPointer<QWidget> guard = control;
    rest_ = queue_.postAfter(restTime, [this, guard] {
        if (guard && guard == restingOn_) rested_ = true;
    });
}

bool WheelRule::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                watch(child);
            return false;
        case QEvent::Enter:
            if (auto* w = qobject_cast<QWidget*>(watched);
                w && takesTheWheel(w) && w != &page_ && controlAt(w) == w)
                restOn(w);
            return false;
        case QEvent::Leave:
            if (watched == restingOn_) restOn(nullptr);
            return false;
        case QEvent::Wheel:
            break;
        default:
            return false;
    }
    QWidget* control = controlAt(qobject_cast<QWidget*>(watched));
    if (!control) return false;
    QWidget* focus = QApplication::focusWidget();
    // Focus inside the control counts as well, such as on a widget in a list's row.
    if (focus && (focus == control || control->isAncestorOf(focus))) return false;
    if (control == restingOn_ && rested_) return false;
    // The page moves, and with it what is under the pointer: its rest starts again.
    auto* wheel = static_cast<QWheelEvent*>(event);
    // A delta of (120, 0) goes to the horizontal bar and (0, -120) to the vertical one, which also
    // takes a tie.
    const bool across = qAbs(wheel->angleDelta().x()) > qAbs(wheel->angleDelta().y());
    QScrollBar* bar = across ? page_.horizontalScrollBar() : page_.verticalScrollBar();
    QWheelEvent copy(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(),
                     wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                     wheel->inverted(), wheel->source());
    // The page's bar is watched too, but controlAt() finds no control there, so the copy is not
    // redirected again. Delivery ends before the call returns, so the copy can live on the stack.
    QCoreApplication::sendEvent(bar, &copy);
    restOn(control);
    return true;
}

}  // namespace bellwick

#include "shell/QtAppPresence.h"

#include <QApplication>
#include <QEvent>

#include "shell/X11TaskbarHint.h"

namespace bellwick {

void QtAppPresence::setTaskbarPresence(TaskbarPresence presence) {
    presence_ = presence;
    applyToMappedWindow();
}

void QtAppPresence::activate() {
    if (!window_ || !window_->isVisible()) return;
    window_->raise();
    window_->activateWindow();
}

void QtAppPresence::attachSettingsWindow(QWidget* window) {
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window_) window_->installEventFilter(this);
}

bool QtAppPresence::eventFilter(QObject* watched, QEvent* event) {
    // The show event comes before the window is mapped: the property goes on the window itself,
    // which window managers read when they manage it.
    if (watched == window_ && event->type() == QEvent::Show)
        setSkipTaskbarHint(window_, skipsTaskbar());
    return QObject::eventFilter(watched, event);
}

void QtAppPresence::applyToMappedWindow() {
    if (window_ && window_->isVisible()) setSkipTaskbarHint(window_, skipsTaskbar());
}

}  // namespace bellwick

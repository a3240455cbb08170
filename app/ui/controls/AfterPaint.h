#pragma once

#include <functional>

class QObject;

namespace bellwick {

// Runs `work` once the events queued so far have been handled, the window's pending repaint
// among them (it is queued at low priority, and so is this): for work a page should not make
// the user wait for before it is seen. Dropped if `context` goes first.
void afterPendingPaint(QObject* context, std::function<void()> work);

}  // namespace bellwick

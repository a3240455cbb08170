/*
 * Posts a low-priority event to a helper object that runs the work on delivery. The helper is the
 * context's child, so both it and its queued event go with the context.
 */
#include "ui/controls/AfterPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <utility>

namespace bellwick {
namespace {

class PendingWork final : public QObject {
  public:
    PendingWork(QObject* context, std::function<void()> work)
        : QObject(context), work_(std::move(work)) {}

  protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        deleteLater();
        // Moved to a local first, so the callable outlives this helper if the work deletes the
        // context.
        if (auto work = std::exchange(work_, {})) work();
        return true;
    }

  private:
    std::function<void()> work_;
};

}  // namespace

void afterPendingPaint(QObject* context, std::function<void()> work) {
    QCoreApplication::postEvent(new PendingWork(context, std::move(work)), new QEvent(QEvent::User),
                                Qt::LowEventPriority);
}

}  // namespace bellwick

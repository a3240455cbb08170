#include "platform/linux/session/QtMainQueue.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

namespace bellwick {
namespace {

// A timer or notifier on the main thread; cancelling stops it at once. Dropping the handle
// does not: the queue owns what it runs.
class QtTask final : public Cancellable {
  public:
    explicit QtTask(QObject* object) : object_(object) {}
    void cancel() override {
        if (object_) {
            if (auto* timer = qobject_cast<QTimer*>(object_.data())) timer->stop();
            if (auto* notifier = qobject_cast<QSocketNotifier*>(object_.data()))
                notifier->setEnabled(false);
            object_->deleteLater();
            object_.clear();
        }
    }

  private:
    QPointer<QObject> object_;
};

int toMilliseconds(Duration d) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, std::numeric_limits<int>::max()));
}

}  // namespace

QtMainQueue::QtMainQueue() = default;
QtMainQueue::~QtMainQueue() = default;

void QtMainQueue::post(std::function<void()> task) {
    QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
}

TaskHandle QtMainQueue::postAfter(Duration delay, std::function<void()> task) {
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    auto handle = std::make_shared<QtTask>(timer);
    std::weak_ptr<QtTask> weak = handle;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, task = std::move(task), weak] {
        timer->deleteLater();
        task();
    });
    timer->start(toMilliseconds(delay));
    return TaskHandle(handle);
}

TaskHandle QtMainQueue::repeatEvery(Duration interval, std::function<void()> task) {
    // Coarse timers let the kernel batch our wake-ups with others'.
    return repeat(interval, Qt::CoarseTimer, std::move(task));
}

// Coarse timers may fire up to 5 % early, which a tick compared with the one before notices.
TaskHandle QtMainQueue::repeatPreciselyEvery(Duration interval, std::function<void()> task) {
    return repeat(interval, Qt::PreciseTimer, std::move(task));
}

TaskHandle QtMainQueue::repeat(Duration interval, Qt::TimerType type, std::function<void()> task) {
    auto* timer = new QTimer(&context_);
    timer->setTimerType(type);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(task));
    timer->start(std::max(1, toMilliseconds(interval)));
    return TaskHandle(std::make_shared<QtTask>(timer));
}

TaskHandle QtMainQueue::watchReadable(int fd, std::function<void()> task) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &context_);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [task = std::move(task)] { task(); });
    return TaskHandle(std::make_shared<QtTask>(notifier));
}

TimePoint SystemClock::now() const { return std::chrono::steady_clock::now(); }

}  // namespace bellwick

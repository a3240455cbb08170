#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

#include "platform/MainQueue.h"

class QDBusServiceWatcher;

namespace bellwick {

// At login the panel may come up after Bellwick, and Qt decides only once whether a
// StatusNotifierItem host exists. This calls `ready` once a watcher with a registered host is
// on the session bus, or when the wait is over, whichever comes first; at once when there is
// no session bus.
class TrayHostWatch final : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr Duration watcherWait = std::chrono::seconds(30);

    TrayHostWatch(MainQueue& queue, Duration limit, std::function<void()> ready,
                  QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~TrayHostWatch() override;

    bool isWaiting() const { return static_cast<bool>(ready_); }

  private slots:
    void hostRegistered();

  private:
    void watcherAppeared();
    void fire();

    std::function<void()> ready_;
    QDBusConnection bus_;
    TaskHandle deadline_;
    QDBusServiceWatcher* serviceWatcher_ = nullptr;
};

}  // namespace bellwick

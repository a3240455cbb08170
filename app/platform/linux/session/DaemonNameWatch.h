#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace bellwick {

// Which side serves a service, a daemon on the bus or the kernel's interfaces, decided anew
// as the daemon's name changes hands: a new owner (a restart, or a daemon that came after
// us) moves to the daemon, the name gone moves to the kernel. Main thread only.
class DaemonNameWatch {
  public:
    using Move = std::function<void(bool fromDaemon, bool toDaemon)>;

    DaemonNameWatch(QDBusConnection bus, QString service, bool daemonFirst);
    ~DaemonNameWatch();
    DaemonNameWatch(const DaemonNameWatch&) = delete;
    DaemonNameWatch& operator=(const DaemonNameWatch&) = delete;

    // Watches until stop(); onMove hears of every move, a daemon replaced by its successor too.
    void start(Move onMove);
    void stop();

    bool onDaemon() const { return onDaemon_; }
    // The daemon is there but cannot be used: the kernel serves until its next owner.
    void fallBack() { onDaemon_ = false; }
    const QString& service() const { return service_; }

  private:
    QDBusConnection bus_;
    QString service_;
    bool onDaemon_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
};

}  // namespace bellwick

#include "platform/linux/network/DaemonOrKernelNetworkPath.h"

#include <QDBusServiceWatcher>

namespace bellwick {

DaemonOrKernelNetworkPath::DaemonOrKernelNetworkPath(Log& log, QDBusConnection bus, QString service,
                                                     std::unique_ptr<NetworkPath> daemon,
                                                     std::unique_ptr<NetworkPath> kernel,
                                                     bool daemonFirst)
    : log_(log),
      bus_(std::move(bus)),
      service_(std::move(service)),
      daemon_(std::move(daemon)),
      kernel_(std::move(kernel)),
      onDaemon_(daemonFirst) {}

DaemonOrKernelNetworkPath::~DaemonOrKernelNetworkPath() { cancel(); }

void DaemonOrKernelNetworkPath::start(std::function<void(PathUpdate)> onUpdate) {
    if (onUpdate_) return;
    onUpdate_ = std::move(onUpdate);
    // Watching first: a daemon that comes or goes while we start is not missed.
    watcher_ = std::make_unique<QDBusServiceWatcher>(service_, bus_,
                                                     QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, watcher_.get(),
                     [this](const QString&, const QString&, const QString& newOwner) {
                         ownerChanged(newOwner);
                     });
    active().start(onUpdate_);
}

void DaemonOrKernelNetworkPath::cancel() {
    watcher_.reset();
    if (onUpdate_) active().cancel();
    onUpdate_ = nullptr;
}

void DaemonOrKernelNetworkPath::ownerChanged(const QString& newOwner) {
    const bool toDaemon = !newOwner.isEmpty();
    // A new owner is a new daemon, even in the daemon's place: its devices are read afresh.
    if (!toDaemon && !onDaemon_) return;
    active().cancel();
    onDaemon_ = toDaemon;
    log_.write("Bellwick: Wi-Fi state now from " +
               (onDaemon_ ? service_.toStdString() : std::string("the kernel")));
    active().start(onUpdate_);
}

}  // namespace bellwick

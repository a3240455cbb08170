/*
 * Turns owner changes of one bus name into moves between daemon and kernel, keeping the current
 * side in onDaemon_.
 */
#include "platform/linux/session/DaemonNameWatch.h"

#include <QDBusServiceWatcher>

namespace bellwick {

DaemonNameWatch::DaemonNameWatch(QDBusConnection bus, QString service, bool daemonFirst)
    : bus_(std::move(bus)), service_(std::move(service)), onDaemon_(daemonFirst) {}

DaemonNameWatch::~DaemonNameWatch() = default;

void DaemonNameWatch::start(Move onMove) {
    watcher_ = std::make_unique<QDBusServiceWatcher>(service_, bus_,
                                                     QDBusServiceWatcher::WatchForOwnerChange);
    // The watcher is also the context object, so resetting it in stop() ends the calls.
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, watcher_.get(),
                     [this, onMove = std::move(onMove)](const QString&, const QString&,
                                                        const QString& newOwner) {
                         const bool toDaemon = !newOwner.isEmpty();
                         // Already on the kernel, as after fallBack(): a lost name moves nothing.
                         if (!toDaemon && !onDaemon_) return;
                         const bool fromDaemon = onDaemon_;
                         // Set before onMove, which may read onDaemon() or call fallBack().
                         onDaemon_ = toDaemon;
                         onMove(fromDaemon, toDaemon);
                     });
}

void DaemonNameWatch::stop() { watcher_.reset(); }

}  // namespace bellwick

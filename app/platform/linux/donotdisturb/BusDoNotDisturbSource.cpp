/*
 * Follows a do-not-disturb setting held by a D-Bus service. start() subscribes to one signal,
 * passed to signalled(), and to changes of the service's owner, which trigger a new read(); the
 * newest reply goes to answered().
 */
#include "platform/linux/donotdisturb/BusDoNotDisturbSource.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

#include "platform/linux/session/DBusSignalRelay.h"

namespace bellwick {

BusDoNotDisturbSource::BusDoNotDisturbSource(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)), calls_(std::make_unique<QObject>()) {}

BusDoNotDisturbSource::~BusDoNotDisturbSource() = default;

void BusDoNotDisturbSource::start(const QString& path, const QString& interface,
                                  const QString& member) {
    if (!bus_.isConnected()) {
        set(DoNotDisturbState::unknown, "no session bus");
        return;
    }
    relay_ = std::make_unique<DBusSignalRelay>([this](const QDBusMessage& m) { signalled(m); });
    // Subscribing before the first read leaves no gap in which a change could be missed.
    bus_.connect(service_, path, interface, member, relay_.get(), SLOT(relay(QDBusMessage)));
    owner_ = std::make_unique<QDBusServiceWatcher>(service_, bus_,
                                                   QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(owner_.get(), &QDBusServiceWatcher::serviceOwnerChanged, owner_.get(),
                     [this] { read(); });
    read();
}

void BusDoNotDisturbSource::read() {
    const unsigned serial = ++reads_;
    // The watchers belong to calls_, so destroying the source also destroys them, and no late
    // reply reaches a dead object.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(readCall()), calls_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.get(),
                     [this, serial, watcher] {
                         watcher->deleteLater();
                         // Only the latest read counts: if read 2 was sent before reply 1 arrived,
                         // reply 1 is dropped.
                         if (serial == reads_) answered(watcher->reply());
                     });
}

QString BusDoNotDisturbSource::failure(const QDBusMessage& error) const {
    // QDBusError has no type of its own for a name without an owner, hence the comparison by name.
    const auto type = QDBusError(error).type();
    if (type == QDBusError::ServiceUnknown ||
        error.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return service_ + " is not on the session bus";
    return service_ + " answered " + error.errorName() + ": " + error.errorMessage();
}

}  // namespace bellwick

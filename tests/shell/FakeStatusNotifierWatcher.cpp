/*
 * Plays the panel's tray watcher on the bus connection it is given. Calls arrive at the adaptor,
 * which hands item names to the watcher; the watcher keeps the list and the host flag that the
 * adaptor's properties read back.
 */
#include "FakeStatusNotifierWatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace bellwick::test {

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(QDBusConnection bus) : bus_(std::move(bus)) {
    adaptor_ = new FakeWatcherAdaptor(this);
    // The object goes up before the name, so a client that sees the name appear can call it at
    // once.
    ok_ = bus_.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                              QDBusConnection::ExportAdaptors) &&
          bus_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher() {
    bus_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    bus_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

void FakeStatusNotifierWatcher::registerItem(const QString& service) { items.push_back(service); }

void FakeStatusNotifierWatcher::announceHost() {
    // Set before the signal goes out, so a client that reads the property in response gets true.
    hostRegistered = true;
    adaptor_->announceHost();
}

FakeWatcherAdaptor::FakeWatcherAdaptor(FakeStatusNotifierWatcher* watcher)
    : QDBusAbstractAdaptor(watcher), watcher_(watcher) {}

void FakeWatcherAdaptor::RegisterStatusNotifierItem(const QString& service,
                                                    const QDBusMessage& message) {
    // Items may give their object path instead of a bus name; then the sender is the name.
    watcher_->registerItem(service.startsWith('/') ? message.service() : service);
    emit StatusNotifierItemRegistered(service);
}

}  // namespace bellwick::test

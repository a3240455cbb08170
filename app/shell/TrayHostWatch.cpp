#include "shell/TrayHostWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace bellwick {

TrayHostWatch::TrayHostWatch(std::chrono::milliseconds limit, std::function<void()> ready,
                             QObject* parent)
    : QObject(parent), ready_(std::move(ready)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        QTimer::singleShot(0, this, [this] { fire(); });
        return;
    }
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { fire(); });
    deadline_.start(limit);

    bus.connect(watcherService, watcherPath, watcherService,
                QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    serviceWatcher_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus,
                                              QDBusServiceWatcher::WatchForRegistration, this);
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { watcherAppeared(); });
    if (bus.interface()->isServiceRegistered(QString::fromLatin1(watcherService)))
        watcherAppeared();
}

void TrayHostWatch::hostRegistered() { fire(); }

void TrayHostWatch::watcherAppeared() {
    auto get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"));
    get << QString::fromLatin1(watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusVariant> reply = *w;
        w->deleteLater();
        // A host that registers later announces itself with StatusNotifierHostRegistered.
        if (reply.isValid() && reply.value().variant().toBool()) fire();
    });
}

void TrayHostWatch::fire() {
    if (!ready_) return;
    deadline_.stop();
    auto ready = std::exchange(ready_, {});
    ready();
}

}  // namespace bellwick

#include "shell/TrayHostWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace bellwick {

TrayHostWatch::TrayHostWatch(MainQueue& queue, Duration limit, std::function<void()> ready,
                             QDBusConnection bus, QObject* parent)
    : QObject(parent), ready_(std::move(ready)), bus_(bus) {
    // The deadline task dies with this object: the destructor cancels it.
    deadline_ = queue.postAfter(bus_.isConnected() && bus_.interface() ? limit : Duration{0},
                                [this] { fire(); });
    if (!bus_.isConnected() || !bus_.interface()) return;

    bus_.connect(watcherService, watcherPath, watcherService,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    serviceWatcher_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                              QDBusServiceWatcher::WatchForRegistration, this);
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { watcherAppeared(); });
    if (bus_.interface()->isServiceRegistered(QString::fromLatin1(watcherService)))
        watcherAppeared();
}

TrayHostWatch::~TrayHostWatch() { deadline_.cancel(); }

void TrayHostWatch::hostRegistered() { fire(); }

void TrayHostWatch::watcherAppeared() {
    auto get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"));
    get << QString::fromLatin1(watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusVariant> reply = *w;
        w->deleteLater();
        // A host that registers later announces itself with StatusNotifierHostRegistered.
        if (reply.isValid() && reply.value().variant().toBool()) fire();
    });
}

void TrayHostWatch::fire() {
    if (!ready_) return;
    deadline_.cancel();
    auto ready = std::exchange(ready_, {});
    ready();
}

}  // namespace bellwick

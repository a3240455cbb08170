/*
 * Waits for the first sign of a tray from the X display or the session bus, with a deadline behind
 * both. All of these end in fire, which empties ready_ before calling it, so the first one decides
 * and later ones do nothing. Callbacks arrive through the event loop, which must be running for
 * the wait to end.
 */
#include "shell/TrayHostWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

#include "shell/XEmbedTrayWatch.h"

namespace bellwick {

TrayHostWatch::TrayHostWatch(MainQueue& queue, Duration limit, Ready ready, QDBusConnection bus,
                             const std::string& x11Display, QObject* parent)
    : QObject(parent), ready_(std::move(ready)), bus_(std::move(bus)) {
    const bool busUsable = bus_.isConnected() && bus_.interface();
    xembed_ = new XEmbedTrayWatch(
        x11Display, [this] { fire(TrayHost::xembed); }, this);
    if (!xembed_->ok()) {
        delete xembed_;
        xembed_ = nullptr;
    }
    // The deadline task dies with this object: the destructor cancels it.
    deadline_ = queue.postAfter(busUsable || xembed_ ? limit : Duration{0},
                                [this] { fire(TrayHost::none); });
    // A tray that is already there is reported from the event loop, so that ready does not run
    // inside the constructor, before the caller has its pointer to this object.
    if (xembed_ && xembed_->trayPresent())
        QTimer::singleShot(0, this, [this] { fire(TrayHost::xembed); });
    if (!busUsable) return;

    // Subscribed before the state is asked for below, so that a host registering in between is not
    // missed.
    bus_.connect(watcherService, watcherPath, watcherService,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));
    serviceWatcher_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                              QDBusServiceWatcher::WatchForRegistration, this);
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { watcherAppeared(); });
    // The service watcher reports only new arrivals, so a service that is already running has to
    // be looked up. If both report it, the question is asked twice and fire takes one answer.
    if (bus_.interface()->isServiceRegistered(QString::fromLatin1(watcherService)))
        watcherAppeared();
}

TrayHostWatch::~TrayHostWatch() { deadline_.cancel(); }

void TrayHostWatch::hostRegistered() { fire(TrayHost::statusNotifier); }

// Asks without blocking, so a slow panel cannot hold up the application. A failed or negative
// reply leaves the wait running until a signal or the deadline.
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
        if (reply.isValid() && reply.value().variant().toBool()) fire(TrayHost::statusNotifier);
    });
}

void TrayHostWatch::fire(TrayHost host) {
    if (!ready_) return;
    deadline_.cancel();
    // The X connection is not needed any more; it may be the caller.
    if (xembed_) xembed_->deleteLater();
    xembed_ = nullptr;
    // Moved into a local first: isWaiting is already false inside the callback, and no member is
    // used after it.
    auto ready = std::exchange(ready_, {});
    ready(host);
}

}  // namespace bellwick

/*
 * Holds a private connection to the session bus and renews it after a loss. A loss arrives through
 * disconnected() or lost() and goes to the BusReconnect member, which calls attempt(): it drops
 * the old connection, opens another and runs the registered steps in order. If there was no bus at
 * the start, losses are ignored.
 */
#include "shell/SessionBus.h"

#include <QDBusConnectionInterface>
#include <atomic>

namespace bellwick {
namespace {

QString nextName() {
    // Qt keeps connections by name, so each one gets a name not used before: the first is
    // bellwick-session-1, the next bellwick-session-2.
    static std::atomic<int> count{0};
    return QStringLiteral("bellwick-session-%1").arg(++count);
}

}  // namespace

SessionBus::SessionBus(MainQueue& queue, Log& log, std::function<void(int status)> exit)
    : log_(log),
      connection_(QString()),
      reconnect_(
          queue, log, [this] { return attempt(); }, [exit = std::move(exit)] { exit(1); }) {
    connect();
    // Set once, here; a later loss does not change it.
    available_ = connection_.isConnected();
}

SessionBus::~SessionBus() { drop(); }

void SessionBus::watchClosing(bool on) {
    // The library tells of a closed connection with a signal from the connection itself.
    const auto path = QStringLiteral("/org/freedesktop/DBus/Local");
    const auto interface = QStringLiteral("org.freedesktop.DBus.Local");
    const auto member = QStringLiteral("Disconnected");
    if (on)
        connection_.connect(QString(), path, interface, member, this, SLOT(disconnected()));
    else
        connection_.disconnect(QString(), path, interface, member, this, SLOT(disconnected()));
}

void SessionBus::connect() {
    connection_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, nextName());
    if (connection_.isConnected()) watchClosing(true);
}

void SessionBus::drop() {
    // Read before connection_ is replaced, since disconnectFromBus needs the old name.
    const QString name = connection_.name();
    // A connection left behind says nothing more.
    if (connection_.isConnected()) watchClosing(false);
    connection_ = QDBusConnection(QString());
    // Whatever the old connection still holds (a name, if it was alive) goes with it.
    if (!name.isEmpty()) QDBusConnection::disconnectFromBus(name);
}

void SessionBus::disconnected() {
    if (!available_) return;
    lost("the connection was closed");
}

void SessionBus::lost(std::string_view why) {
    if (!available_) return;
    reconnect_.lost(why);
}

Subscription SessionBus::addRejoin(std::string what, Rejoin step) {
    // List iterators survive other insertions and removals, so each subscription can erase exactly
    // its own step. The weak pointer lets a subscription outlive this object.
    auto it = steps_->insert(steps_->end(), Step{std::move(what), std::move(step)});
    std::weak_ptr<std::list<Step>> weak = steps_;
    return Subscription([weak, it] {
        if (auto steps = weak.lock()) steps->erase(it);
    });
}

BusReconnect::Attempt SessionBus::attempt() {
    drop();
    connect();
    if (!connection_.isConnected() || !connection_.interface()) {
        const auto error = connection_.lastError();
        return {BusReconnect::Outcome::later,
                error.isValid() ? error.message().toStdString() : "no connection"};
    }
    log_.write("Bellwick: connected to the session bus again as " +
               connection_.baseService().toStdString());
    // A step may add or remove steps; it runs from a copy.
    const auto steps = *steps_;
    // The first step that is not done ends the attempt; another attempt starts again from the
    // first step, on a new connection.
    for (const auto& s : steps) {
        auto result = s.step(connection_);
        if (result.outcome != BusReconnect::Outcome::done) return result;
        log_.write("Bellwick: " + s.what);
    }
    return {};
}

}  // namespace bellwick

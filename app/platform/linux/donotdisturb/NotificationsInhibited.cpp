/*
 * Turns the notification service's Inhibited property into a state. readCall() builds the question
 * and answered() takes its reply, while signalled() follows later changes. A signal that carries
 * the new value is used directly; one that only names the property as invalidated leads to another
 * read().
 */
#include "platform/linux/donotdisturb/NotificationsInhibited.h"

#include <QDBusArgument>
#include <QDBusVariant>

namespace bellwick {
namespace {

const QString path = QStringLiteral("/org/freedesktop/Notifications");
// The service's bus name is the same string, so the constructor passes this as the service too.
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString inhibited = QStringLiteral("Inhibited");

DoNotDisturbState stateOf(bool on) { return on ? DoNotDisturbState::on : DoNotDisturbState::off; }

}  // namespace

NotificationsInhibited::NotificationsInhibited(QDBusConnection bus)
    : BusDoNotDisturbSource(std::move(bus), interface) {
    // Started here because reading needs readCall(), whose override is not in place while the base
    // constructor runs.
    start(path, properties, QStringLiteral("PropertiesChanged"));
}

QDBusMessage NotificationsInhibited::readCall() const {
    auto call = QDBusMessage::createMethodCall(service_, path, properties, QStringLiteral("Get"));
    call << interface << inhibited;
    // A service started on demand only to be asked would stay for nothing.
    call.setAutoStartService(false);
    return call;
}

void NotificationsInhibited::answered(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        set(DoNotDisturbState::unknown, failure(reply).toStdString());
        return;
    }
    // Get wraps the property's value in a variant of its own, which is taken off before the type
    // is checked.
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool) {
        set(DoNotDisturbState::unknown, "its Inhibited is not a boolean");
        return;
    }
    set(stateOf(value.toBool()));
}

void NotificationsInhibited::signalled(const QDBusMessage& signal) {
    const auto args = signal.arguments();
    // The arguments are the interface, a map of changed values and a list of invalidated names.
    // Changes to other interfaces on the same path are dropped.
    if (args.size() < 3 || args[0].toString() != interface) return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(args[1]);
    if (auto it = changed.find(inhibited); it != changed.end() && it->typeId() == QMetaType::Bool)
        set(stateOf(it->toBool()));
    else if (qdbus_cast<QStringList>(args[2]).contains(inhibited))
        read();
}

}  // namespace bellwick

/*
 * Stands in for a panel's watcher on the bus, so that a tray item finds a host and registers.
 * serveOn() puts it on a connection; from then on Qt passes incoming calls to handleMessage(),
 * which picks the answer by member name alone and sends the reply itself. It notes when an item
 * registered and under which service, for the benchmark to read afterwards. The host is reported
 * as present from the start.
 */
#pragma once

// A StatusNotifierWatcher with a host, answering by hand: benchmarks have no moc. Header-only
// so each benchmark stays one program.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <chrono>
#include <optional>

namespace bellwick::test {

// The bus connection keeps a pointer to this object and does not own it, so it should outlive its
// time on the bus.
class WatcherObject final : public QDBusVirtualObject {
  public:
    // Puts this watcher on the bus under its well-known name.
    void serveOn(QDBusConnection& bus) {
        // The object comes before the name: a client that reacts to the name appearing can then
        // call it at once.
        bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), this);
        bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

    // Returns only the interface element, since Qt adds the surrounding node. It has to be kept in
    // step with handleMessage() by hand.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" "
            "direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" "
            "direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "<signal name=\"StatusNotifierHostRegistered\"/>"
            "</interface>");
    }
    // Returning true tells Qt that the call has been answered; false leaves it to Qt.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == QLatin1String("RegisterStatusNotifierItem")) {
            // Taken before the reply is sent, so the time does not include answering. A later
            // registration overwrites it.
            registeredAt = std::chrono::steady_clock::now();
            // The item names its bus name, or only its object path on the sender's name.
            const QString item = message.arguments().value(0).toString();
            // "/StatusNotifierItem" sent from ":1.7" is stored as ":1.7", while a plain bus name
            // is stored as it came.
            registeredService = item.startsWith(QLatin1Char('/')) ? message.service() : item;
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("Get") || member == QLatin1String("GetAll")) {
            // Get carries the interface and then the property. GetAll has only the interface, and
            // value() then yields an empty string rather than failing.
            const QString property = message.arguments().value(1).toString();
            QVariant value;
            if (member == QLatin1String("GetAll")) {
                // GetAll returns the map itself, while Get below has to wrap its single value in a
                // D-Bus variant.
                value = QVariantMap{{"IsStatusNotifierHostRegistered", true},
                                    {"ProtocolVersion", 0},
                                    {"RegisteredStatusNotifierItems", QStringList()}};
                connection.send(message.createReply(value));
                return true;
            }
            if (property == QLatin1String("IsStatusNotifierHostRegistered"))
                value = true;
            else if (property == QLatin1String("ProtocolVersion"))
                value = 0;
            else
                value = QStringList();
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (member == QLatin1String("RegisterStatusNotifierHost")) {
            // Acknowledged but not recorded, as a host is already reported.
            connection.send(message.createReply());
            return true;
        }
        return false;  // introspection is Qt's, from introspect()
    }
    // Empty until an item has registered, which tells "not yet" apart from a time.
    std::optional<std::chrono::steady_clock::time_point> registeredAt;
    QString registeredService;
};

}  // namespace bellwick::test

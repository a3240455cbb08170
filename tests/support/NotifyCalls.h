#pragma once

// What python-dbusmock's notification daemon was asked to show, read back from it.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <vector>

namespace bellwick::test {

// One Notify the daemon received, as its arguments.
struct NotifyCall {
    QString appName;
    std::uint32_t replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// Every Notify so far, in order; a call of another shape is left out.
inline std::vector<NotifyCall> notifyCalls(QDBusConnection& bus) {
    auto call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                               "/org/freedesktop/Notifications",
                                               "org.freedesktop.DBus.Mock", "GetMethodCalls");
    call.setArguments({"Notify"});
    const auto reply = bus.call(call, QDBus::Block, 5000);
    std::vector<NotifyCall> out;
    const auto argument = reply.arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        quint64 time = 0;
        QVariantList args;
        argument.beginStructure();
        argument >> time >> args;
        argument.endStructure();
        if (args.size() != 8) continue;
        out.push_back({args[0].toString(), args[1].toUInt(), args[2].toString(), args[3].toString(),
                       args[4].toString(), qdbus_cast<QStringList>(args[5]),
                       qdbus_cast<QVariantMap>(args[6]), args[7].toInt()});
    }
    argument.endArray();
    return out;
}

}  // namespace bellwick::test

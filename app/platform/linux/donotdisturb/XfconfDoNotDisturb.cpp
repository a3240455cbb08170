/*
 * Follows a switch held as a property in xfconf. The first state comes from the GetProperty call,
 * whose reply goes to answered(); later ones come from signals, which ours() filters by channel
 * and property before signalled() reads them. A property that does not exist or is removed counts
 * as off, while other errors make the state unknown.
 */
#include "platform/linux/donotdisturb/XfconfDoNotDisturb.h"

#include <QDBusVariant>

namespace bellwick {
namespace {

const QString service = QStringLiteral("org.xfce.Xfconf");
const QString path = QStringLiteral("/org/xfce/Xfconf");
const QString channel = QStringLiteral("xfce4-notifyd");
const QString property = QStringLiteral("/do-not-disturb");

DoNotDisturbState stateOf(const QVariant& value) {
    return value.toBool() ? DoNotDisturbState::on : DoNotDisturbState::off;
}

}  // namespace

XfconfDoNotDisturb::XfconfDoNotDisturb(QDBusConnection bus)
    : BusDoNotDisturbSource(std::move(bus), service) {
    // One connection takes both signals; the member is told apart on arrival.
    start(path, service, QString());
}

QDBusMessage XfconfDoNotDisturb::readCall() const {
    // Auto-start is left at Qt's default, which is on, so asking may start the service, unlike the
    // call in NotificationsInhibited.
    auto call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetProperty"));
    call << channel << property;
    return call;
}

void XfconfDoNotDisturb::answered(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        set(stateOf(reply.arguments().first().value<QDBusVariant>().variant()));
        return;
    }
    // Never switched: the daemon's default is off.
    if (reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound")) {
        set(DoNotDisturbState::off);
        return;
    }
    set(DoNotDisturbState::unknown, failure(reply).toStdString());
}

// Both signals begin with the channel and the property, so one check serves for either.
bool XfconfDoNotDisturb::ours(const QDBusMessage& signal) const {
    const auto args = signal.arguments();
    return args.size() >= 2 && args[0].toString() == channel && args[1].toString() == property;
}

void XfconfDoNotDisturb::signalled(const QDBusMessage& signal) {
    if (!ours(signal)) return;
    // ours() vouches for two arguments only; the value is the third, so the size is checked again.
    if (signal.member() == QLatin1String("PropertyChanged") && signal.arguments().size() >= 3)
        set(stateOf(signal.arguments()[2].value<QDBusVariant>().variant()));
    else if (signal.member() == QLatin1String("PropertyRemoved"))
        set(DoNotDisturbState::off);
}

}  // namespace bellwick

/*
 * Follows the Wi-Fi devices of NetworkManager over D-Bus and reports whether one of them is
 * activated. start() subscribes to the signals, lists the devices with blocking calls and makes
 * the first report; from then on the signals keep the map of device states current. Each handled
 * signal ends in report(), which stays quiet unless the overall answer has changed. cancel()
 * undoes all of this, so start() can be called again.
 */
#include "platform/linux/network/NetworkManagerPath.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include "platform/linux/session/DBusSignalRelay.h"

namespace bellwick {
namespace {

const QString& service = NetworkManagerPath::service;
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString deviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int callTimeoutMs = 2000;
constexpr unsigned deviceTypeWifi = 2;
constexpr unsigned stateActivated = 100;

std::optional<QVariant> property(const QDBusConnection& bus, const QString& path,
                                 const QString& interface, const QString& name) {
    auto call = QDBusMessage::createMethodCall(service, path, propertiesInterface, "Get");
    call << interface << name;
    // Blocks the calling thread until the reply, for at most the 2000 ms of callTimeoutMs. A
    // timeout and an error reply both yield nothing.
    QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid()) return std::nullopt;
    return reply.value().variant();
}

}  // namespace

NetworkManagerPath::NetworkManagerPath(Log& log, QDBusConnection bus)
    : log_(log), bus_(std::move(bus)) {}

NetworkManagerPath::~NetworkManagerPath() { cancel(); }

bool NetworkManagerPath::available(const QDBusConnection& bus) {
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service);
}

void NetworkManagerPath::start(std::function<void(PathUpdate)> onUpdate) {
    // The relay exists only between start() and cancel(), so it marks a running object.
    if (relay_) return;
    onUpdate_ = std::move(onUpdate);
    relay_ = std::make_unique<DBusSignalRelay>([this](const QDBusMessage& message) {
        auto args = message.arguments();
        if (message.member() == "StateChanged") {
            auto it = wifiStates_.find(message.path());
            // The subscription below covers every device, so signals from devices that are not
            // Wi-Fi arrive as well; they are not in the map and end here.
            if (it == wifiStates_.end() || args.isEmpty()) return;
            // The first argument of StateChanged is the new state, so no call back to the service
            // is needed.
            it->second = args.at(0).toUInt();
        } else if (message.member() == "DeviceAdded" && !args.isEmpty()) {
            addDevice(qdbus_cast<QDBusObjectPath>(args.at(0)).path());
        } else if (message.member() == "DeviceRemoved" && !args.isEmpty()) {
            // Removing a device that was not Wi-Fi erases nothing, and report() then finds no
            // change.
            wifiStates_.erase(qdbus_cast<QDBusObjectPath>(args.at(0)).path());
        }
        report(false);
    });
    // Subscribing first: a device that changes while we list them is not missed.
    bool ok = bus_.connect(service, QString(), deviceInterface, "StateChanged", relay_.get(),
                           SLOT(relay(QDBusMessage)));
    ok = ok && bus_.connect(service, managerPath, managerInterface, "DeviceAdded", relay_.get(),
                            SLOT(relay(QDBusMessage)));
    ok = ok && bus_.connect(service, managerPath, managerInterface, "DeviceRemoved", relay_.get(),
                            SLOT(relay(QDBusMessage)));
    auto call =
        QDBusMessage::createMethodCall(service, managerPath, managerInterface, "GetDevices");
    QDBusReply<QList<QDBusObjectPath>> devices = bus_.call(call, QDBus::Block, callTimeoutMs);
    // A missing subscription is treated like a missing answer: without the signals, the first
    // state would go stale unnoticed.
    if (!ok || !devices.isValid()) {
        log_.write("Bellwick: Wi-Fi state unavailable (NetworkManager does not answer)");
        cancel();
        return;
    }
    // A device that is both listed here and announced by a waiting DeviceAdded is added twice,
    // which only reads its state again under the same key.
    for (const auto& device : devices.value()) addDevice(device.path());
    report(true);
}

void NetworkManagerPath::addDevice(const QString& path) {
    auto type = property(bus_, path, deviceInterface, "DeviceType");
    if (!type || type->toUInt() != deviceTypeWifi) return;
    auto state = property(bus_, path, deviceInterface, "State");
    // A state that cannot be read is stored as 0, which does not count as activated. The device
    // stays in the map, so its next StateChanged corrects it.
    wifiStates_[path] = state ? state->toUInt() : 0;
}

void NetworkManagerPath::report(bool always) {
    bool connected = false;
    for (const auto& [path, state] : wifiStates_)
        if (state == stateActivated) connected = true;
    // While nothing has been reported, reported_ is empty and equals neither value, so the first
    // result passes even without always.
    if (!always && reported_ == connected) return;
    const bool first = !reported_;
    reported_ = connected;
    // The callback may call cancel(), which clears onUpdate_; the copy keeps the function alive
    // while it runs.
    auto callback = onUpdate_;
    if (callback) callback({connected, first});
}

void NetworkManagerPath::cancel() {
    // Disconnecting needs the same relay pointer and arguments as connecting, so it comes before
    // the relay is destroyed.
    if (relay_) {
        bus_.disconnect(service, QString(), deviceInterface, "StateChanged", relay_.get(),
                        SLOT(relay(QDBusMessage)));
        bus_.disconnect(service, managerPath, managerInterface, "DeviceAdded", relay_.get(),
                        SLOT(relay(QDBusMessage)));
        bus_.disconnect(service, managerPath, managerInterface, "DeviceRemoved", relay_.get(),
                        SLOT(relay(QDBusMessage)));
    }
    relay_.reset();
    wifiStates_.clear();
    reported_.reset();
    onUpdate_ = nullptr;
}

}  // namespace bellwick

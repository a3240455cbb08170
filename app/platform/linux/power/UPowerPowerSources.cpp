#include "platform/linux/power/UPowerPowerSources.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <cmath>

#include "platform/linux/session/DBusSignalRelay.h"

namespace bellwick {
namespace {

const QString& service = UPowerPowerSources::service;
const QString daemonPath = QStringLiteral("/org/freedesktop/UPower");
const QString daemonInterface = QStringLiteral("org.freedesktop.UPower");
const QString displayPath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int callTimeoutMs = 2000;

enum : unsigned { typeBattery = 2 };
enum : unsigned {
    stateCharging = 1,
    stateDischarging = 2,
    stateEmpty = 3,
    stateFull = 4,
    statePendingCharge = 5,
    statePendingDischarge = 6
};

BatteryState batteryState(unsigned state) {
    switch (state) {
        case stateCharging:
            return BatteryState::charging;
        case stateDischarging:
        case stateEmpty:
        case statePendingDischarge:
            return BatteryState::discharging;
        case stateFull:
            return BatteryState::full;
        case statePendingCharge:
            return BatteryState::notCharging;
        default:
            return BatteryState::unknown;
    }
}

// Blocks the caller for up to 2000 ms; an error or time-out gives nullopt. snapshot() calls this
// up to twice, so it can take about 4 seconds.
std::optional<QVariantMap> getAll(const QDBusConnection& bus, const QString& path,
                                  const QString& interface) {
    auto call = QDBusMessage::createMethodCall(service, path, propertiesInterface, "GetAll");
    call << interface;
    QDBusReply<QVariantMap> reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid()) return std::nullopt;
    return reply.value();
}

// The keys are those snapshot() reads from the two objects; a property read there but absent here
// would change without a notification.
bool mentionsReading(const QStringList& names) {
    static const QStringList keys = {"Type", "IsPresent", "State", "Percentage", "OnBattery"};
    for (const auto& name : names)
        if (keys.contains(name)) return true;
    return false;
}

}  // namespace

UPowerPowerSources::UPowerPowerSources(Log& log, QDBusConnection bus)
    : log_(log), bus_(std::move(bus)) {}

UPowerPowerSources::~UPowerPowerSources() { stopNotifications(); }

bool UPowerPowerSources::available(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return false;
    if (bus.interface()->isServiceRegistered(service)) return true;
    // Not running now, but a call to an activatable name makes the bus start its service.
    QDBusReply<QStringList> activatable = bus.interface()->call("ListActivatableNames");
    return activatable.isValid() && activatable.value().contains(service);
}

std::optional<PowerSnapshot> UPowerPowerSources::snapshot() {
    auto display = getAll(bus_, displayPath, deviceInterface);
    if (!display) return std::nullopt;
    PowerSnapshot snapshot;
    if (display->value("Type").toUInt() != typeBattery || !display->value("IsPresent").toBool())
        return snapshot;

    unsigned state = display->value("State").toUInt();
    bool onAc = state == stateCharging || state == stateFull || state == statePendingCharge;
    // The daemon's own flag is the better witness: a battery can sit idle on a charger.
    if (auto daemon = getAll(bus_, daemonPath, daemonInterface);
        daemon && daemon->contains("OnBattery"))
        onAc = !daemon->value("OnBattery").toBool();
    else if (state == stateDischarging)
        onAc = false;

    snapshot.battery = PowerReading{
        onAc, static_cast<std::int64_t>(std::llround(display->value("Percentage").toDouble())),
        batteryState(state)};
    return snapshot;
}

bool UPowerPowerSources::startNotifications(std::function<void(PowerChange)> onChange) {
    if (relay_) return true;
    relay_ = std::make_unique<DBusSignalRelay>([this](const QDBusMessage& message) {
        auto args = message.arguments();
        // The changed properties are the second argument; the invalidated names are the third and
        // may be absent.
        if (args.size() < 2) return;
        auto changed = qdbus_cast<QVariantMap>(args.at(1));
        auto invalidated = args.size() > 2 ? qdbus_cast<QStringList>(args.at(2)) : QStringList();
        // Energy and time estimates change every few seconds; only a reading's own
        // properties are worth waking the monitor for.
        if (!mentionsReading(changed.keys()) && !mentionsReading(invalidated)) return;
        auto callback = onChange_;
        if (callback) callback(PowerChange::changed);
    });
    bool ok = true;
    // Both connects must succeed; after a failure the rest are skipped and stopNotifications()
    // undoes what was made.
    for (const auto& path : {displayPath, daemonPath})
        ok = ok && bus_.connect(service, path, propertiesInterface, "PropertiesChanged",
                                relay_.get(), SLOT(relay(QDBusMessage)));
    if (!ok) {
        log_.write("Bellwick: power sources cannot be watched (UPower signals unavailable)");
        stopNotifications();
        return false;
    }
    onChange_ = std::move(onChange);
    return true;
}

void UPowerPowerSources::stopNotifications() {
    if (relay_) {
        // Runs while relay_ is alive, as the receiver must match the one given to connect().
        for (const auto& path : {displayPath, daemonPath})
            bus_.disconnect(service, path, propertiesInterface, "PropertiesChanged", relay_.get(),
                            SLOT(relay(QDBusMessage)));
    }
    relay_.reset();
    onChange_ = nullptr;
}

}  // namespace bellwick

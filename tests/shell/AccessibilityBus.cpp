#include "AccessibilityBus.h"

#include <signal.h>

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <atomic>

#include "support/QtLoop.h"

namespace bellwick::test {
namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

QDBusMessage call(QDBusConnection& bus, const AccessibleRef& object, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 5000);
}

// A list of (service, object path) structures.
std::vector<AccessibleRef> references(const QDBusMessage& reply) {
    std::vector<AccessibleRef> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
    const QDBusArgument argument = reply.arguments().front().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        AccessibleRef ref;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> ref.service >> path;
        argument.endStructure();
        ref.path = path.path();
        out.push_back(ref);
    }
    argument.endArray();
    return out;
}

}  // namespace

AccessibilityBus::AccessibilityBus(const PrivateDesktop& desktop,
                                   const std::filesystem::path& home) {
    auto env = desktop.environment(home);
    launcher_.emplace(
        std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, env,
        desktop.dir() / "at-spi-bus-launcher.log");
    static std::atomic<int> counter{0};
    QDBusConnection session =
        QDBusConnection::connectToBus(QString::fromStdString(desktop.busAddress()),
                                      QStringLiteral("a11y-session-%1").arg(++counter));
    QString address;
    runQtLoopUntil(
        [&] {
            auto message = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
            QDBusReply<QString> reply = session.call(message, QDBus::Block, 1000);
            if (reply.isValid()) address = reply.value();
            return !address.isEmpty();
        },
        std::chrono::seconds(10));
    QDBusConnection::disconnectFromBus(session.name());
    if (address.isEmpty()) {
        error_ = QStringLiteral("at-spi-bus-launcher did not start (install at-spi2-core)");
        return;
    }
    bus_.emplace(
        QDBusConnection::connectToBus(address, QStringLiteral("a11y-%1").arg(counter.load())));
    if (!bus_->isConnected()) error_ = QStringLiteral("cannot connect to the accessibility bus");
    bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                  QStringLiteral("PropertyChange"), this, SLOT(propertyChanged(QDBusMessage)));
}

AccessibilityBus::~AccessibilityBus() {
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
    // The launcher takes its bus daemon down with it when asked to end.
    if (launcher_) {
        launcher_->signal(SIGTERM);
        launcher_->waitForExit(std::chrono::seconds(5));
    }
}

std::vector<AccessibleRef> AccessibilityBus::applications() {
    return children({registry, rootPath});
}

std::vector<AccessibleRef> AccessibilityBus::children(const AccessibleRef& object) {
    return references(call(*bus_, object, accessibleInterface, QStringLiteral("GetChildren")));
}

QString AccessibilityBus::name(const AccessibleRef& object) {
    auto reply = call(*bus_, object, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")});
    if (reply.arguments().isEmpty()) return {};
    return reply.arguments().front().value<QDBusVariant>().variant().toString();
}

QString AccessibilityBus::role(const AccessibleRef& object) {
    auto reply = call(*bus_, object, accessibleInterface, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().front().toString();
}

std::vector<int> AccessibilityBus::states(const AccessibleRef& object) {
    std::vector<int> out;
    auto reply = call(*bus_, object, accessibleInterface, QStringLiteral("GetState"));
    if (reply.arguments().isEmpty()) return out;
    QList<uint> words;
    reply.arguments().front().value<QDBusArgument>() >> words;
    for (int bit = 0; bit < 32 * int(words.size()); ++bit)
        if ((words[bit / 32] >> (bit % 32)) & 1u) out.push_back(bit);
    return out;
}

bool AccessibilityBus::has(const AccessibleRef& object, AtspiState state) {
    const auto all = states(object);
    return std::find(all.begin(), all.end(), int(state)) != all.end();
}

std::optional<AccessibleRef> AccessibilityBus::find(const AccessibleRef& from, const QString& role,
                                                    const QString& name, int depth) {
    if (this->role(from) == role && this->name(from) == name) return from;
    if (depth == 0) return std::nullopt;
    for (const auto& child : children(from))
        if (auto found = find(child, role, name, depth - 1)) return found;
    return std::nullopt;
}

std::optional<AccessibleRef> AccessibilityBus::waitFor(const QString& role, const QString& name,
                                                       std::chrono::milliseconds limit) {
    std::optional<AccessibleRef> found;
    runQtLoopUntil(
        [&] {
            for (const auto& app : applications())
                if ((found = find(app, role, name))) return true;
            return false;
        },
        limit);
    return found;
}

bool AccessibilityBus::doAction(const AccessibleRef& object, const QStringList& names) {
    const QString action = QStringLiteral("org.a11y.atspi.Action");
    auto reply = call(*bus_, object, action, QStringLiteral("GetActions"));
    if (reply.arguments().isEmpty()) return false;
    const QDBusArgument argument = reply.arguments().front().value<QDBusArgument>();
    int index = 0, chosen = -1;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString actionName, description, keys;
        argument.beginStructure();
        argument >> actionName >> description >> keys;
        argument.endStructure();
        if (chosen < 0 && names.contains(actionName, Qt::CaseInsensitive)) chosen = index;
        ++index;
    }
    argument.endArray();
    if (chosen < 0) return false;
    auto done = call(*bus_, object, action, QStringLiteral("DoAction"), {chosen});
    return !done.arguments().isEmpty() && done.arguments().front().toBool();
}

bool AccessibilityBus::pressKey(unsigned keysym) {
    // The registry's device event controller types it through XTest, as an on-screen keyboard.
    constexpr uint keySym = 3;  // ATSPI_KEY_SYM
    auto reply =
        call(*bus_, {registry, QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller")},
             QStringLiteral("org.a11y.atspi.DeviceEventController"),
             QStringLiteral("GenerateKeyboardEvent"), {int(keysym), QString(), keySym});
    return reply.type() == QDBusMessage::ReplyMessage;
}

void AccessibilityBus::listenFor(const QString& event) {
    call(*bus_, {registry, QStringLiteral("/org/a11y/atspi/registry")},
         QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"), {event});
}

void AccessibilityBus::propertyChanged(const QDBusMessage& message) {
    const auto arguments = message.arguments();
    events.push_back({message.path(), message.member(),
                      arguments.isEmpty() ? QString() : arguments.front().toString()});
}

}  // namespace bellwick::test

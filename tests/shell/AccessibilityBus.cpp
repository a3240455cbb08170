#include "AccessibilityBus.h"

#include <signal.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <deque>

#include "support/QtLoop.h"

namespace bellwick::test {
namespace {

constexpr const char* accessible = "org.a11y.atspi.Accessible";
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";

}  // namespace

AccessibilityBus::AccessibilityBus(PrivateDesktop& desktop) {
    const auto runtime = desktop.dir() / "a11y";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    launcher_.emplace(
        std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher"},
        std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", desktop.busAddress()},
                                           {"DISPLAY", desktop.display()},
                                           {"XDG_RUNTIME_DIR", runtime.string()},
                                           {"PATH", "/usr/bin:/bin"}},
        desktop.dir() / "a11y.log");
    QString address;
    runQtLoopUntil([&] {
        QDBusMessage call = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                           "org.a11y.Bus", "GetAddress");
        QDBusMessage reply = desktop.bus().call(call, QDBus::Block, 500);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            address = reply.arguments().first().toString();
        return !address.isEmpty();
    });
    if (address.isEmpty()) {
        problem_ = "at-spi-bus-launcher did not come up";
        return;
    }
    bus_.emplace(QDBusConnection::connectToBus(address, QStringLiteral("a11y-%1").arg(getpid())));
    if (!bus_->isConnected()) problem_ = "cannot connect to the accessibility bus";
}

AccessibilityBus::~AccessibilityBus() {
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
    // The launcher and the bus daemon it started share its process group.
    if (launcher_ && launcher_->pid() > 0) ::kill(-launcher_->pid(), SIGTERM);
    if (launcher_) launcher_->waitForExit(std::chrono::seconds(5));
}

std::vector<AccessibilityBus::Node> AccessibilityBus::children(const Node& node) {
    std::vector<Node> out;
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.service, node.path, accessible, "GetChildren");
    QDBusMessage reply = bus_->call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
    const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        out.push_back({service, path.path()});
    }
    arg.endArray();
    return out;
}

QString AccessibilityBus::name(const Node& node) {
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                       "org.freedesktop.DBus.Properties", "Get");
    call << QString::fromLatin1(accessible) << QStringLiteral("Name");
    QDBusMessage reply = bus_->call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

unsigned AccessibilityBus::role(const Node& node) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.service, node.path, accessible, "GetRole");
    QDBusMessage reply = bus_->call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    return reply.arguments().first().toUInt();
}

std::optional<AccessibilityBus::Node> AccessibilityBus::find(const QString& wanted, unsigned role,
                                                             std::chrono::milliseconds limit) {
    if (!bus_) return std::nullopt;
    std::optional<Node> found;
    runQtLoopUntil(
        [&] {
            std::deque<Node> queue;
            for (const Node& app : children({"org.a11y.atspi.Registry", rootPath}))
                queue.push_back(app);
            for (int visited = 0; !queue.empty() && visited < 20000; ++visited) {
                Node node = queue.front();
                queue.pop_front();
                if (name(node) == wanted && this->role(node) == role) {
                    found = node;
                    return true;
                }
                for (Node& child : children(node)) queue.push_back(std::move(child));
            }
            return false;
        },
        limit);
    return found;
}

bool AccessibilityBus::doAction(const Node& node, int index) {
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                       "org.a11y.atspi.Action", "DoAction");
    call << index;
    QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

}  // namespace bellwick::test

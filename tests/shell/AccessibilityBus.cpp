/*
 * Starts a private accessibility bus and talks to the applications on it through blocking D-Bus
 * calls. The constructor launches at-spi-bus-launcher, polls the session bus for the new bus's
 * address, connects to it and subscribes to two kinds of signal. Tree searches are built from
 * small queries for children, names and roles, so a search makes many round trips and sees the
 * tree as it is at that moment. Signals are collected in events through Qt's event loop. Check
 * ok() before querying: most methods use the connection without testing that it exists.
 */
#include "AccessibilityBus.h"

#include <signal.h>

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <atomic>
#include <deque>
#include <functional>

#include "support/QtLoop.h"

namespace bellwick::test {
namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// Blocks for at most 5 seconds. A failure comes back as an error message rather than an exception,
// so the result has to be examined by the caller.
QDBusMessage call(QDBusConnection& bus, const AccessibleRef& object, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 5000);
}

// A list of (service, object path) structures.
std::vector<AccessibleRef> references(const QDBusMessage& reply) {
    std::vector<AccessibleRef> out;
    // An error reply can carry its text as an argument, so a non-empty argument list alone does
    // not prove that there is an array to read.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
    // The const matters: QDBusArgument overloads beginStructure() and its relatives, and the
    // non-const versions are for writing a message, not for reading one.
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

AccessibilityBus::AccessibilityBus(PrivateDesktop& desktop) {
    const auto runtime = desktop.dir() / "a11y";
    std::filesystem::create_directories(runtime);
    // The XDG rules require a runtime directory that only its owner can access.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // DISPLAY too: the registry it starts types keys through XTest.
    launcher_.emplace(
        std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
        std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", desktop.busAddress()},
                                           {"DISPLAY", desktop.display()},
                                           {"XDG_RUNTIME_DIR", runtime.string()},
                                           {"PATH", "/usr/bin:/bin"}},
        desktop.dir() / "a11y.log");
    // The launcher needs time to claim its name on the session bus, so early calls fail and are
    // repeated until an address arrives or 10 seconds pass. An attempt may itself block for up to
    // a second.
    QString address;
    runQtLoopUntil(
        [&] {
            auto message = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
            QDBusReply<QString> reply = desktop.bus().call(message, QDBus::Block, 1000);
            if (reply.isValid()) address = reply.value();
            return !address.isEmpty();
        },
        std::chrono::seconds(10));
    if (address.isEmpty()) {
        problem_ = "at-spi-bus-launcher did not come up (install at-spi2-core)";
        // bus_ stays empty on this path, but launcher_ is set, so the destructor still ends the
        // process.
        return;
    }
    // connectToBus() returns the existing connection when a name is already in use. Counting up
    // gives a11y-1, a11y-2 and so on, which keeps a later object from being handed the connection
    // of an earlier bus.
    static std::atomic<int> counter{0};
    bus_.emplace(QDBusConnection::connectToBus(address, QStringLiteral("a11y-%1").arg(++counter)));
    if (!bus_->isConnected()) {
        problem_ = "cannot connect to the accessibility bus";
        return;
    }
    // The empty service and path match any sender and any object. The slot takes the whole message
    // because it needs the sender and path as well as the arguments.
    for (const char* member : {"PropertyChange", "StateChanged"})
        bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                      QString::fromLatin1(member), this, SLOT(propertyChanged(QDBusMessage)));
}

// Disconnects first, then signals the launcher's whole process group by negating the pid. The
// check for a positive pid is essential, since kill() with 0 would signal the test's own group.
// The wait gives the launcher up to 5 seconds to exit.
AccessibilityBus::~AccessibilityBus() {
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
    // The launcher and the bus daemon it started share its process group.
    if (launcher_ && launcher_->pid() > 0) ::kill(-launcher_->pid(), SIGTERM);
    if (launcher_) launcher_->waitForExit(std::chrono::seconds(5));
}

// The registry's root object has the registered applications as its children, so this is an
// ordinary child query.
std::vector<AccessibleRef> AccessibilityBus::applications() {
    return children({registry, rootPath});
}

std::vector<AccessibleRef> AccessibilityBus::children(const AccessibleRef& object) {
    return references(call(*bus_, object, accessibleInterface, QStringLiteral("GetChildren")));
}

// Properties.Get wraps its result in a D-Bus variant, so the value is unwrapped once more before
// it becomes a string. description() does the same.
QString AccessibilityBus::name(const AccessibleRef& object) {
    auto reply = call(*bus_, object, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")});
    if (reply.arguments().isEmpty()) return {};
    return reply.arguments().front().value<QDBusVariant>().variant().toString();
}

QString AccessibilityBus::roleName(const AccessibleRef& object) {
    auto reply = call(*bus_, object, accessibleInterface, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().front().toString();
}

QString AccessibilityBus::description(const AccessibleRef& object) {
    auto reply = call(*bus_, object, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Description")});
    if (reply.arguments().isEmpty()) return {};
    return reply.arguments().front().value<QDBusVariant>().variant().toString();
}

bool AccessibilityBus::grabFocus(const AccessibleRef& object) {
    auto reply = call(*bus_, object, QStringLiteral("org.a11y.atspi.Component"),
                      QStringLiteral("GrabFocus"));
    return !reply.arguments().isEmpty() && reply.arguments().front().toBool();
}

// Gives 0 when the reply has no arguments, which AT-SPI uses for an invalid role.
unsigned AccessibilityBus::role(const AccessibleRef& object) {
    auto reply = call(*bus_, object, accessibleInterface, QStringLiteral("GetRole"));
    return reply.arguments().isEmpty() ? 0 : reply.arguments().front().toUInt();
}

std::vector<int> AccessibilityBus::states(const AccessibleRef& object) {
    std::vector<int> out;
    auto reply = call(*bus_, object, accessibleInterface, QStringLiteral("GetState"));
    if (reply.arguments().isEmpty()) return out;
    QList<uint> words;
    reply.arguments().front().value<QDBusArgument>() >> words;
    // The state set arrives as 32-bit words, lowest states first. State 39 (isDefault) is bit 7 of
    // word 1, since 39 / 32 is 1 and 39 % 32 is 7. The result is in ascending order.
    for (int bit = 0; bit < 32 * int(words.size()); ++bit)
        if ((words[bit / 32] >> (bit % 32)) & 1u) out.push_back(bit);
    return out;
}

bool AccessibilityBus::has(const AccessibleRef& object, AtspiState state) {
    const auto all = states(object);
    return std::find(all.begin(), all.end(), int(state)) != all.end();
}

// Tests the starting object itself before its children, so it may return from. The name is
// requested only when the role matches, which saves a round trip on other nodes. A depth of 0
// looks at this object alone. The parameter hides the method name(), hence this->name.
std::optional<AccessibleRef> AccessibilityBus::find(const AccessibleRef& from, const QString& role,
                                                    const QString& name, int depth) {
    if (roleName(from) == role && this->name(from) == name) return from;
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
            // Starts again from the current list of applications on each poll, because windows and
            // widgets may have appeared since the last one.
            for (const auto& app : applications())
                if ((found = find(app, role, name))) return true;
            return false;
        },
        limit);
    return found;
}

std::optional<AccessibleRef> AccessibilityBus::find(const QString& wanted, unsigned role,
                                                    std::chrono::milliseconds limit) {
    if (!bus_) return std::nullopt;
    std::optional<AccessibleRef> found;
    runQtLoopUntil(
        [&] {
            std::deque<AccessibleRef> queue;
            for (const auto& app : applications()) queue.push_back(app);
            // The limit of 20000 nodes ends a pass even if the tree contains a loop or keeps
            // growing while it is read. The next poll starts over with a fresh queue.
            for (int visited = 0; !queue.empty() && visited < 20000; ++visited) {
                AccessibleRef node = queue.front();
                queue.pop_front();
                if (name(node) == wanted && this->role(node) == role) {
                    found = node;
                    return true;
                }
                for (auto& child : children(node)) queue.push_back(std::move(child));
            }
            return false;
        },
        limit);
    return found;
}

bool AccessibilityBus::doAction(const AccessibleRef& object, int index) {
    auto done = call(*bus_, object, QStringLiteral("org.a11y.atspi.Action"),
                     QStringLiteral("DoAction"), {index});
    return !done.arguments().isEmpty() && done.arguments().front().toBool();
}

// DoAction takes a position, not a name, so the position is found by counting through GetActions.
// The object's order decides, not that of names: with the actions Press and Toggle, asking for
// Toggle or Press chooses index 0.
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
    return chosen >= 0 && doAction(object, chosen);
}

bool AccessibilityBus::pressKey(unsigned keysym) {
    // The registry's device event controller types it through XTest, as an on-screen keyboard.
    constexpr uint keySym = 3;  // ATSPI_KEY_SYM
    auto reply =
        call(*bus_, {registry, QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller")},
             QStringLiteral("org.a11y.atspi.DeviceEventController"),
             QStringLiteral("GenerateKeyboardEvent"), {int(keysym), QString(), keySym});
    // GenerateKeyboardEvent returns no value, so a normal reply is the only sign of success. It
    // shows that the registry accepted the request, not that a widget received the key.
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Uses the same registry method as pressKey(), but the text travels in the string argument and the
// key number is a placeholder 0.
bool AccessibilityBus::typeText(const QString& text) {
    constexpr uint keyString = 4;  // ATSPI_KEY_STRING
    auto reply =
        call(*bus_, {registry, QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller")},
             QStringLiteral("org.a11y.atspi.DeviceEventController"),
             QStringLiteral("GenerateKeyboardEvent"), {0, text, keyString});
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool AccessibilityBus::setText(const AccessibleRef& object, const QString& text) {
    auto reply = call(*bus_, object, QStringLiteral("org.a11y.atspi.EditableText"),
                      QStringLiteral("SetTextContents"), {text});
    return !reply.arguments().isEmpty() && reply.arguments().front().toBool();
}

QRect AccessibilityBus::extents(const AccessibleRef& object) {
    constexpr uint screen = 0;  // ATSPI_COORD_TYPE_SCREEN
    auto reply = call(*bus_, object, QStringLiteral("org.a11y.atspi.Component"),
                      QStringLiteral("GetExtents"), {screen});
    // Without a usable reply the result is an empty rectangle, which looks the same as an object
    // of no size.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    const QDBusArgument argument = reply.arguments().front().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return {x, y, width, height};
}

// Puts each parent ahead of its own subtree. Depth 0 gives only from, and depth 1 adds its direct
// children.
std::vector<AccessibleRef> AccessibilityBus::descendants(const AccessibleRef& from, int depth) {
    std::vector<AccessibleRef> out{from};
    if (depth > 0)
        for (const auto& child : children(from))
            for (auto& below : descendants(child, depth - 1)) out.push_back(std::move(below));
    return out;
}

std::string AccessibilityBus::describe(const AccessibleRef& from, int depth) {
    std::string out;
    // A std::function lets the lambda call itself by name. Each level indents by two spaces, so a
    // node three levels down starts after six, and nodes at level depth are still printed.
    std::function<void(const AccessibleRef&, int)> walk = [&](const AccessibleRef& node,
                                                              int level) {
        out += std::string(std::size_t(2 * level), ' ') + roleName(node).toStdString() + ": " +
               name(node).toStdString() + "\n";
        if (level < depth)
            for (const auto& child : children(node)) walk(child, level + 1);
    };
    walk(from, 0);
    return out;
}

// The registry's answer is not kept, so a refused registration shows only as events that never
// arrive.
void AccessibilityBus::listenFor(const QString& event) {
    call(*bus_, {registry, QStringLiteral("/org/a11y/atspi/registry")},
         QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"), {event});
}

// An AT-SPI event begins with a detail string and an integer. For StateChanged these are the
// state's name and 1 or 0 for set or cleared. Missing arguments become an empty string and 0, and
// entries stay in order of arrival.
void AccessibilityBus::propertyChanged(const QDBusMessage& message) {
    const auto arguments = message.arguments();
    events.push_back({message.path(), message.member(),
                      arguments.isEmpty() ? QString() : arguments.front().toString(),
                      arguments.size() > 1 ? arguments[1].toInt() : 0, message.service()});
}

}  // namespace bellwick::test

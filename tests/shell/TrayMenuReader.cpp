/*
 * Reads a tray item and its menu over D-Bus as a panel would, and sends it clicks. Values of the
 * item come through itemProperty; its Menu property names the object that the menu calls go to,
 * and readEntry decodes the layout returned there. Nothing is cached, so each call sees the item
 * as it is at that moment. Reads block for up to five seconds per call and give an empty result on
 * failure, while clicks are sent without waiting. D-Bus arguments are consumed in order, so the
 * decoders must follow the wire layout field by field.
 */
#include "TrayMenuReader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace bellwick::test {
namespace {

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Decodes one layout node: id, properties, then children wrapped in variants. Only the root is
// read with a `children` list; the nested call passes null, so the result holds the top level of
// the menu and submenus are left out.
MenuEntry readEntry(const QDBusArgument& arg, std::vector<MenuEntry>* children) {
    MenuEntry e;
    QVariantMap properties;
    arg.beginStructure();
    arg >> e.id >> properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        // The child is taken off the stream above even when it is not kept, as otherwise the loop
        // would never reach the end of the array.
        if (children)
            children->push_back(readEntry(qvariant_cast<QDBusArgument>(child.variant()), nullptr));
    }
    arg.endArray();
    arg.endStructure();
    e.label = properties.value(QStringLiteral("label")).toString();
    e.type = properties.value(QStringLiteral("type")).toString();
    // A menu may leave out properties that have their default value, so a missing "enabled" reads
    // as true and a missing "toggle-state" as -1, distinct from off (0) and on (1).
    e.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    e.toggleType = properties.value(QStringLiteral("toggle-type")).toString();
    e.toggleState = properties.value(QStringLiteral("toggle-state"), -1).toInt();
    e.iconName = properties.value(QStringLiteral("icon-name")).toString();
    e.iconData = properties.value(QStringLiteral("icon-data")).toByteArray();
    const QVariant shortcut = properties.value(QStringLiteral("shortcut"));
    if (shortcut.isValid()) {
        const auto sarg = qvariant_cast<QDBusArgument>(shortcut);
        sarg.beginArray();
        // A shortcut is a list of key combinations: from [[Control, Q], [F10]] the entry keeps
        // Control, Q. The rest are read and dropped to reach the end of the array.
        if (!sarg.atEnd()) sarg >> e.shortcut;
        while (!sarg.atEnd()) {
            QStringList more;
            sarg >> more;
        }
        sarg.endArray();
    }
    return e;
}

struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

// An a(iiay) of the StatusNotifierItem protocol, read whole.
std::vector<Pixmap> pixmaps(const QDBusArgument& arg) {
    std::vector<Pixmap> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        Pixmap p;
        arg.beginStructure();
        arg >> p.width >> p.height >> p.pixels;
        arg.endStructure();
        out.push_back(std::move(p));
    }
    arg.endArray();
    return out;
}

}  // namespace

TrayMenuReader::TrayMenuReader(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)) {}

QVariant TrayMenuReader::itemProperty(const QString& name) const {
    auto call = QDBusMessage::createMethodCall(service_, itemPath,
                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Get"));
    call << itemInterface << name;
    QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    // An error, a timeout or an empty reply gives an invalid QVariant, which callers check for or
    // convert to an empty value.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
}

QString TrayMenuReader::toolTip() const {
    const QVariant v = itemProperty(QStringLiteral("ToolTip"));
    if (!v.isValid()) return {};
    const auto arg = qvariant_cast<QDBusArgument>(v);
    QString icon, title, text;
    // The structure holds icon name, pixmaps, title and text. The first two have to be read to get
    // to the title, the only part returned.
    arg.beginStructure();
    arg >> icon;
    (void)pixmaps(arg);
    arg >> title >> text;
    arg.endStructure();
    return title;
}

std::vector<std::pair<int, int>> TrayMenuReader::iconPixmapSizes() const {
    std::vector<std::pair<int, int>> sizes;
    const QVariant v = itemProperty(QStringLiteral("IconPixmap"));
    if (!v.isValid()) return sizes;
    const auto arg = qvariant_cast<QDBusArgument>(v);
    // Counts a pixmap only when its data fills its size at four bytes a pixel: 22 by 22 needs 1936
    // bytes. The product is computed as qsizetype, the type of size().
    for (const auto& [w, h, pixels] : pixmaps(arg))
        if (!pixels.isEmpty() && pixels.size() == qsizetype{w} * h * 4) sizes.emplace_back(w, h);
    return sizes;
}

// Gives nullopt when the item names no menu or the layout cannot be read, and an empty list when
// the menu has no entries.
std::optional<std::vector<MenuEntry>> TrayMenuReader::entries() const {
    const QString menuPath =
        qvariant_cast<QDBusObjectPath>(itemProperty(QStringLiteral("Menu"))).path();
    if (menuPath.isEmpty()) return std::nullopt;
    auto aboutToShow = QDBusMessage::createMethodCall(service_, menuPath, menuInterface,
                                                      QStringLiteral("AboutToShow"));
    // Announces that the root, id 0, is about to open, so an application that fills its menu on
    // demand can do so before the layout is read. The reply is ignored.
    aboutToShow << 0;
    bus_.call(aboutToShow, QDBus::Block, 5000);
    auto call = QDBusMessage::createMethodCall(service_, menuPath, menuInterface,
                                               QStringLiteral("GetLayout"));
    // Asks from the root, at every depth (-1), with an empty name list for all properties. The
    // reply carries a revision and then the layout, hence the two arguments required below.
    call << 0 << -1 << QStringList();
    QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return std::nullopt;
    std::vector<MenuEntry> children;
    readEntry(qvariant_cast<QDBusArgument>(reply.arguments()[1]), &children);
    return children;
}

// Returns the first entry whose label matches exactly; nullopt can mean an unreadable menu as well
// as no match.
std::optional<MenuEntry> TrayMenuReader::entry(const QString& label) const {
    auto all = entries();
    if (!all) return std::nullopt;
    for (auto& e : *all)
        if (e.label == label) return e;
    return std::nullopt;
}

void TrayMenuReader::click(int id) const {
    const QString menuPath =
        qvariant_cast<QDBusObjectPath>(itemProperty(QStringLiteral("Menu"))).path();
    auto call =
        QDBusMessage::createMethodCall(service_, menuPath, menuInterface, QStringLiteral("Event"));
    // The event's data must travel as a D-Bus variant, so the 0 is wrapped in a QDBusVariant; a
    // bare QVariant would go out as a plain integer. The final 0u is the unsigned timestamp.
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
    // Not waited for: a click may open a modal alert before the item answers.
    bus_.call(call, QDBus::NoBlock);
}

void TrayMenuReader::activate() const {
    auto call = QDBusMessage::createMethodCall(service_, itemPath, itemInterface,
                                               QStringLiteral("Activate"));
    // Activate takes a screen position as x and y; a fixed one is sent.
    call << 400 << 300;
    bus_.call(call, QDBus::NoBlock);
}

}  // namespace bellwick::test

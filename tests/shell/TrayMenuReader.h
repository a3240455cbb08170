#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace bellwick::test {

// One entry of a com.canonical.dbusmenu layout.
struct MenuEntry {
    int id = 0;
    QString label;
    QString type;  // "separator" or empty
    bool enabled = true;
    QString toggleType;
    int toggleState = -1;
    QString iconName;
    QByteArray iconData;
    QStringList shortcut;  // the first key combination, e.g. {"Control", "Q"}
    bool isSeparator() const { return type == QLatin1String("separator"); }
};

// Reads a StatusNotifierItem and its menu over D-Bus, as a panel does.
class TrayMenuReader {
  public:
    TrayMenuReader(QDBusConnection bus, QString service);

    QVariant itemProperty(const QString& name) const;
    // The title of the item's ToolTip, where Qt puts the tooltip's text.
    QString toolTip() const;
    // Width and height of each pixmap of IconPixmap that holds pixels.
    std::vector<std::pair<int, int>> iconPixmapSizes() const;
    // The top-level entries after announcing that the menu opens.
    std::optional<std::vector<MenuEntry>> entries() const;
    std::optional<MenuEntry> entry(const QString& label) const;
    void click(int id) const;
    // Asks the item for its primary action (a left click on the panel icon).
    void activate() const;

  private:
    QDBusConnection bus_;
    QString service_;
};

}  // namespace bellwick::test

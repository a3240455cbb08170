#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <vector>

#include "PrivateDesktop.h"

namespace bellwick::test {

// AT-SPI state numbers (atspi-constants.h) the tests look at.
enum class AtspiState : int {
    checked = 4,
    enabled = 8,
    focusable = 11,
    focused = 12,
    modal = 16,
    selected = 23,
    sensitive = 24,
    showing = 25,
    visible = 30,
    isDefault = 39,
};

// One object on the accessibility bus.
struct AccessibleRef {
    QString service;
    QString path;
    bool operator==(const AccessibleRef&) const = default;
};

// The accessibility bus of a private session, read and driven as a screen reader or a GUI test
// robot does: at-spi-bus-launcher on the session bus, the registry it activates, and calls to
// the objects the applications put there.
class AccessibilityBus final : public QObject {
    Q_OBJECT
  public:
    AccessibilityBus(const PrivateDesktop& desktop, const std::filesystem::path& home);
    ~AccessibilityBus() override;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // The applications registered with the registry.
    std::vector<AccessibleRef> applications();
    std::vector<AccessibleRef> children(const AccessibleRef& object);
    QString name(const AccessibleRef& object);
    QString role(const AccessibleRef& object);  // e.g. "frame", "page tab", "check box"
    bool has(const AccessibleRef& object, AtspiState state);
    std::vector<int> states(const AccessibleRef& object);
    // The first object below `from` (depth first) with this role and name.
    std::optional<AccessibleRef> find(const AccessibleRef& from, const QString& role,
                                      const QString& name, int depth = 16);
    // Looks through every application; waits for it to appear.
    std::optional<AccessibleRef> waitFor(
        const QString& role, const QString& name,
        std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Runs the object's action whose name is one of `names` (case ignored).
    bool doAction(const AccessibleRef& object, const QStringList& names);
    // Presses and releases a key, given as an X keysym, where the keyboard focus is.
    bool pressKey(unsigned keysym);

    // Asks the applications to send this kind of event ("object:property-change:accessible-name").
    void listenFor(const QString& event);
    struct Event {
        QString path;
        QString member;
        QString detail;
    };
    std::vector<Event> events;

  private slots:
    void propertyChanged(const QDBusMessage& message);

  private:
    QString error_;
    std::optional<ChildProcess> launcher_;
    std::optional<QDBusConnection> bus_;
};

}  // namespace bellwick::test

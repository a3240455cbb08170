#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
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
    using Node = AccessibleRef;

    explicit AccessibilityBus(PrivateDesktop& desktop);
    ~AccessibilityBus() override;

    // Empty when the bus is up; the reason otherwise.
    const std::string& problem() const { return problem_; }
    bool ok() const { return problem_.empty(); }
    // What an application needs in its environment to show its widgets on this bus.
    static constexpr const char* enableVariable = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";
    // AT-SPI role numbers used by the tests.
    static constexpr unsigned checkBox = 7;
    static constexpr unsigned pageTab = 37;

    // The applications registered with the registry.
    std::vector<AccessibleRef> applications();
    std::vector<AccessibleRef> children(const AccessibleRef& object);
    QString name(const AccessibleRef& object);
    QString description(const AccessibleRef& object);
    // Where the object is on screen.
    QRect extents(const AccessibleRef& object);
    // Moves the keyboard focus there, as a screen reader's "focus this" does.
    bool grabFocus(const AccessibleRef& object);

    QString roleName(const AccessibleRef& object);  // e.g. "frame", "page tab", "check box"
    unsigned role(const AccessibleRef& object);
    bool has(const AccessibleRef& object, AtspiState state);
    std::vector<int> states(const AccessibleRef& object);
    // The first object below `from` (depth first) with this role and name.
    std::optional<AccessibleRef> find(const AccessibleRef& from, const QString& role,
                                      const QString& name, int depth = 16);
    // Looks through every application; waits for it to appear.
    std::optional<AccessibleRef> waitFor(
        const QString& role, const QString& name,
        std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The first object (breadth first, over every application) with this name and role
    // number, waiting for it to appear.
    std::optional<AccessibleRef> find(const QString& name, unsigned role,
                                      std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Runs the object's action whose name is one of `names` (case ignored), or the one at `index`.
    bool doAction(const AccessibleRef& object, const QStringList& names);
    bool doAction(const AccessibleRef& object, int index = 0);
    // Presses and releases a key, given as an X keysym, where the keyboard focus is.
    bool pressKey(unsigned keysym);
    // Types the text where the keyboard focus is, as an on-screen keyboard does.
    bool typeText(const QString& text);
    // Replaces the text of an editable object (a line edit, an entry).
    bool setText(const AccessibleRef& object, const QString& text);
    // Every object below `from` (depth first, `from` included).
    std::vector<AccessibleRef> descendants(const AccessibleRef& from, int depth = 16);
    // "role: name" lines of the tree below `from`, indented by depth, for failure messages.
    std::string describe(const AccessibleRef& from, int depth = 12);

    // Asks the applications to send this kind of event ("object:property-change:accessible-name").
    void listenFor(const QString& event);
    struct Event {
        QString path;
        QString member;
        QString detail;
        int value = 0;
        QString service;
    };
    // What the applications announced: property changes and state changes (after listenFor).
    std::vector<Event> events;

  private slots:
    void propertyChanged(const QDBusMessage& message);

  private:
    std::string problem_;
    std::optional<ChildProcess> launcher_;
    std::optional<QDBusConnection> bus_;
};

}  // namespace bellwick::test

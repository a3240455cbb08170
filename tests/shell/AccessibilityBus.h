#pragma once

#include <QDBusConnection>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "PrivateDesktop.h"

namespace bellwick::test {

// The desktop's accessibility bus (AT-SPI), as a screen reader or a GUI test robot uses it:
// at-spi-bus-launcher on the private session bus, and a client that walks the applications'
// trees, reads names and runs actions.
class AccessibilityBus {
  public:
    struct Node {
        QString service;
        QString path;
    };

    explicit AccessibilityBus(PrivateDesktop& desktop);
    ~AccessibilityBus();

    // Empty when the bus is up; the reason otherwise.
    const std::string& problem() const { return problem_; }
    // What an application needs in its environment to show its widgets on this bus.
    static constexpr const char* enableVariable = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";

    // The first object (breadth first, over every application) with this name and role,
    // waiting for it to appear.
    std::optional<Node> find(const QString& name, unsigned role,
                             std::chrono::milliseconds limit = std::chrono::seconds(10));
    bool doAction(const Node& node, int index = 0);
    QString name(const Node& node);
    unsigned role(const Node& node);
    std::vector<Node> children(const Node& node);

    // AT-SPI roles used by the tests.
    static constexpr unsigned checkBox = 7;
    static constexpr unsigned pageTab = 37;

  private:
    std::optional<ChildProcess> launcher_;
    std::optional<QDBusConnection> bus_;
    std::string problem_;
};

}  // namespace bellwick::test

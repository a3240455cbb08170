/*
 * Brings up the app with accessibility switched on and walks to its settings window through the
 * tray menu, handing back the window's place on the bus.
 */
#include "AccessibleApp.h"

#include <gtest/gtest.h>

namespace bellwick::test {

AccessibleApp::AccessibleApp(QSize screen) : session(true, screen) {}

AccessibleApp::~AccessibleApp() { session.terminate(); }

std::string AccessibleApp::problem() const {
    // The session's reason comes first because a11y is built on the session's desktop.
    if (auto p = session.problem(); !p.empty()) return p;
    return a11y.problem();
}

std::optional<AccessibleRef> AccessibleApp::startAndOpenSettings() {
    // Must precede start(): a running process does not see later changes to its launch
    // environment.
    session.extraEnvironment.insert_or_assign(AccessibilityBus::enableVariable, std::string("1"));
    session.start();
    if (!session.waitForTrayItem()) {
        ADD_FAILURE() << "no tray item: " << session.output();
        return std::nullopt;
    }
    auto settings = session.tray().entry("Settings...");
    if (!settings) {
        ADD_FAILURE() << "no Settings... in the tray menu";
        return std::nullopt;
    }
    session.tray().click(settings->id);
    auto window = a11y.waitFor(QStringLiteral("frame"), QStringLiteral("Bellwick Settings"));
    if (!window) ADD_FAILURE() << "no settings window on the bus: " << session.output();
    return window;
}

}  // namespace bellwick::test

#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "AccessibilityBus.h"
#include "AppSession.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {

// The real bellwick as a screen reader or a GUI test robot meets its settings window: opened
// from the tray menu over dbusmenu, then read and driven through the accessibility bus.
class SettingsWindowSession : public ::testing::Test {
  protected:
    void SetUp() override {
        // A widget application, so the widget tests after this one in the program find one.
        ensureWidgetApplication();
        const bool required = std::getenv("BELLWICK_TEST_SESSION_BUS") != nullptr;
        session = std::make_unique<AppSession>();
        if (auto p = session->problem(); !p.empty()) {
            if (required) FAIL() << p;
            GTEST_SKIP() << p;
        }
        a11y = std::make_unique<AccessibilityBus>(session->desktop);
        if (!a11y->ok()) {
            if (required) FAIL() << a11y->problem();
            GTEST_SKIP() << a11y->problem();
        }
        session->writeDefaults({{"agentAnnouncementShown", true}});
        session->extraEnvironment[AccessibilityBus::enableVariable] = "1";
    }
    void TearDown() override {
        if (session) session->terminate();
        a11y.reset();
    }
    // Starts the app, chooses "Settings..." in the tray menu and waits for the window on the bus.
    AccessibleRef openSettings() {
        session->start();
        EXPECT_TRUE(session->waitForTrayItem()) << session->output();
        auto item = session->tray().entry("Settings...");
        EXPECT_TRUE(item);
        if (item) session->tray().click(item->id);
        auto frame = a11y->waitFor("frame", "Bellwick Settings");
        EXPECT_TRUE(frame) << "no frame named Bellwick Settings: " << session->output();
        return frame.value_or(AccessibleRef{});
    }
    AccessibleRef found(const AccessibleRef& from, const QString& role, const QString& name,
                        int depth = 24) {
        auto object = a11y->find(from, role, name, depth);
        EXPECT_TRUE(object) << "no " << role.toStdString() << " named " << name.toStdString();
        return object.value_or(AccessibleRef{});
    }

    std::unique_ptr<AppSession> session;
    std::unique_ptr<AccessibilityBus> a11y;
};

}  // namespace bellwick::test

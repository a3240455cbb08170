#pragma once

#include <QSize>
#include <memory>
#include <optional>
#include <string>

#include "AccessibilityBus.h"
#include "AppSession.h"

namespace bellwick::test {

// The real bellwick in a private desktop with an accessibility bus, driven as a screen reader or
// a GUI test robot does. The app is asked to end when this goes.
class AccessibleApp {
  public:
    explicit AccessibleApp(QSize screen = {1280, 800});
    ~AccessibleApp();

    // Empty when the desktop and the bus are up; the reason otherwise.
    std::string problem() const;
    // Starts the app, waits for its tray item, chooses "Settings..." and waits for the window
    // on the bus; none, with the failure recorded, when any of it does not come.
    std::optional<AccessibleRef> startAndOpenSettings();

    AppSession session;
    AccessibilityBus a11y{session.desktop};
};

// Skips the test when the desktop cannot be had here, fails it when the suite's services are up
// (a gap, not a skip, where the set-up brought them).
#define BELLWICK_REQUIRE_ACCESSIBLE_APP(app)                                 \
    do {                                                                     \
        if (auto problem = (app).problem(); !problem.empty()) {              \
            if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << problem; \
            GTEST_SKIP() << problem;                                         \
        }                                                                    \
    } while (false)

}  // namespace bellwick::test

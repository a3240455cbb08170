#include "support/ui/WidgetApplication.h"

#include <QApplication>
#include <cstdlib>

namespace bellwick::test {

void ensureWidgetApplication() {
    if (QApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bellwick-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's post routines must not run after other statics are gone.
    static auto* app = new QApplication(argc, argv);
    (void)app;
    QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace bellwick::test

// Fontconfig keeps a cache allocation alive to the end of the process on purpose; the leak
// checker of the sanitizer build is told so, and only about that library.
// The sanitizer looks the hook up by this reserved name.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

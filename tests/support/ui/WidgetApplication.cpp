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

/*
 * Pumps the Qt event loop on the calling thread so a test can wait for a condition or simply let
 * time pass.
 */
#include "support/QtLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace bellwick::test {

void ensureQtApplication() {
    if (QCoreApplication::instance()) return;
    // QCoreApplication keeps a reference to argc and the argv pointers, so they must live as long
    // as it does.
    static int argc = 1;
    static char name[] = "bellwick-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    (void)app;
}

bool runQtLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    ensureQtApplication();
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // Checked after the condition, so one that already holds gives true even with a limit of
        // zero.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

void runQtLoopFor(std::chrono::milliseconds duration) {
    ensureQtApplication();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(duration.count()), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace bellwick::test

#include "shell/BellwickApp.h"

#include <malloc.h>

#include <cstdlib>

#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

#include "qt/Symbols.h"
#include "settings/SettingsStore.h"
#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/Services.h"
#include "shell/SingleInstance.h"
#include "shell/TerminationSignals.h"
#include "shell/TrayIcon.h"
#include "ui/controls/ContrastStyle.h"

namespace bellwick {
namespace {

// Qt ends the process with exit() when the display connection breaks; the settings changed in
// the last second would be lost with it.
Services* servicesAtExit = nullptr;

void savePendingSettingsAtExit() {
    if (servicesAtExit) servicesAtExit->savePendingSettings();
}

bool hasVisibleWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !(w->windowFlags() & Qt::Popup)) return true;
    return false;
}

}  // namespace

int BellwickApp::run(int argc, char** argv) {
    if (const CommandLine command = CommandLine::parse(argc, argv);
        command.action != CommandLine::Action::run)
        return command.finish();
    // Decoded clips are large buffers that come and go with the cache; a fixed threshold keeps
    // them in their own mappings, so an evicted clip's memory goes back to the system instead
    // of staying in the heap (glibc otherwise raises the threshold after the first free).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Under the GTK platform theme, GTK's own accessibility bridge registers a second
    // "bellwick" beside Qt's. It stays: it is what lets a screen reader read GTK's file dialog.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bellwick"));
    // No display name: Qt would append it to every window title ("Bellwick Settings — Bellwick");
    // the tray item's title falls back to the application name.
    QApplication::setDesktopFileName(QStringLiteral("bellwick"));
    // No main window: closing the settings window must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    initShellResources();
    QApplication::setWindowIcon(loadTrayIcon());
    ContrastStyle::install();

    SingleInstance instance;
    if (instance.claim() == SingleInstance::Outcome::forwarded) return 0;

    TerminationSignals terminationSignals([](int) { QCoreApplication::quit(); });
    Services services([] { QCoreApplication::quit(); });
    Application application(services.context());
    servicesAtExit = &services;
    static const bool registered = std::atexit(savePendingSettingsAtExit) == 0;
    (void)registered;

    instance.setReopenHandler([&application] { application.reopen(hasVisibleWindows()); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&application] { application.shutDown(); });
    // The session may end without asking us to quit: keep the settings safe first.
    QObject::connect(&app, &QGuiApplication::commitDataRequest,
                     [](QSessionManager&) { SettingsStore::shared().saveNow(); });

    QTimer::singleShot(0, &app, [&application] { application.launch(); });
    const int status = app.exec();
    application.shutDown();
    servicesAtExit = nullptr;
    return status;
}

}  // namespace bellwick

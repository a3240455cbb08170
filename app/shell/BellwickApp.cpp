#include "shell/BellwickApp.h"

#include <malloc.h>

#include <cstdlib>

#include <QApplication>
#include <QDBusConnection>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

#include "platform/linux/files/JsonFileDefaults.h"
#include "platform/linux/files/SystemLog.h"
#include "platform/linux/files/XdgFileLocations.h"
#include "platform/linux/session/QtMainQueue.h"
#include "qt/Symbols.h"
#include "settings/SettingsStore.h"
#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/Services.h"
#include "shell/SessionBus.h"
#include "shell/SingleInstance.h"
#include "shell/TerminationSignals.h"
#include "shell/TrayIcon.h"
#include "shell/cli/AppCommands.h"
#include "shell/cli/CommandLineMain.h"
#include "shell/cli/CommandService.h"
#include "sounds/SoundPlayer.h"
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
    const CommandLine command = CommandLine::parse(argc, argv);
    if (command.action == CommandLine::Action::command)
        return runCommandLine(command.arguments, argc, argv);
    if (command.action != CommandLine::Action::run) return command.finish();
    // Decoded clips are large buffers that come and go with the cache; a fixed threshold keeps
    // them in their own mappings, so an evicted clip's memory goes back to the system instead
    // of staying in the heap (glibc otherwise raises the threshold after the first free).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Parsed while Qt starts: with a thousand custom sounds in every trigger the file is the
    // longest single piece of work before the tray item.
    auto defaultsAhead =
        JsonFileDefaults::readAhead(JsonFileDefaults::defaultFile(XdgFileLocations()));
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

    // A queue and a log of its own: the app's services are built only once this is the one
    // Bellwick of the session.
    QtMainQueue busQueue;
    SystemLog busLog;
    SessionBus sessionBus(busQueue, busLog, [](int status) { QCoreApplication::exit(status); });
    // The command line's methods are there before the name, so that whoever sees the name can
    // call them; calls wait in the event loop until the services below are built. So again on
    // a bus that came back.
    Services* running = nullptr;
    AppCommands commands({[&]() -> SettingsStore& { return running->store(); },
                          [&]() -> AgentInstallers& { return running->agents(); },
                          [&]() -> SoundRequests& { return running->soundPlayer(); }});
    CommandService commandService(commands);
    commandService.registerOn(sessionBus.connection());
    const Subscription commandsRejoin = sessionBus.addRejoin(
        "answering the command line again", [&commandService](QDBusConnection& bus) {
            if (commandService.registerOn(bus)) return BusReconnect::Attempt{};
            return BusReconnect::Attempt{BusReconnect::Outcome::later,
                                         "the command line's methods could not be registered"};
        });
    SingleInstance instance;
    if (instance.claim(sessionBus.connection()) == SingleInstance::Outcome::forwarded) return 0;
    const Subscription nameRejoin =
        sessionBus.addRejoin(std::string("holds ") + SingleInstance::serviceName + " again",
                             [&instance](QDBusConnection& bus) { return instance.retake(bus); });

    TerminationSignals terminationSignals([](int) { QCoreApplication::quit(); });
    Services services([] { QCoreApplication::quit(); }, &sessionBus, std::move(defaultsAhead));
    running = &services;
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

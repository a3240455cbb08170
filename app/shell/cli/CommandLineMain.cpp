#include "shell/cli/CommandLineMain.h"

#include <QCoreApplication>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "platform/linux/agentsocket/UnixAgentSocket.h"
#include "platform/linux/files/JsonFileDefaults.h"
#include "platform/linux/files/PosixFiles.h"
#include "platform/linux/files/XdgFileLocations.h"
#include "shell/cli/CommandTable.h"
#include "shell/cli/DBusRunningApp.h"

namespace bellwick {
namespace {

// What a command prints is its own answer; Qt's notes about its internals (a bus type
// registered late under load, say) are not for the user, and a script reading the output would
// trip over them. Fatal messages still end the program as Qt does.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::cerr << message.toStdString() << '\n';
        std::abort();
    }
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, int argc, char** argv) {
    qInstallMessageHandler(quietQtMessages);
    // Qt's bus needs an application object; it never gets a window.
    QCoreApplication application(argc, argv);
    XdgFileLocations locations;
    PosixFiles files;
    DBusRunningApp app;
    std::unique_ptr<AgentInstallers> agents;
    std::unique_ptr<JsonFileDefaults> settings;
    CommandContext context{
        std::cout,
        std::cerr,
        app,
        [&]() -> AgentInstallers& {
            if (!agents)
                agents = std::make_unique<AgentInstallers>(
                    agentTable(),
                    AgentPorts{locations, files, nullptr, XdgFileLocations::variable});
            return *agents;
        },
        [&]() -> Defaults& {
            if (!settings)
                settings = std::make_unique<JsonFileDefaults>(
                    files, JsonFileDefaults::defaultFile(locations));
            return *settings;
        },
        locations,
        UnixAgentSocket::defaultPath(),
    };
    const int status = runCommand(arguments, context);
    std::cout.flush();
    return status;
}

}  // namespace bellwick

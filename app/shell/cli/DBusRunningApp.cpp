/*
 * Sends the command line's requests to the running app as blocking method calls on the session
 * bus, and turns the replies into what the commands can print. The setters go through call() and
 * then outcome(), where none means the app did it and a string is the reason to show the user.
 * agentSwitches() uses call() too, but folds any error into none. The class keeps no state between
 * calls.
 */
#include "shell/cli/DBusRunningApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>

#include "shell/SingleInstance.h"
#include "shell/cli/CommandService.h"

namespace bellwick {
namespace {

// Switching an agent writes its files; a slow disk may take a moment.
constexpr int callTimeoutMs = 20000;

}  // namespace

bool DBusRunningApp::isRunning() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // interface() is null without a connection, so both are tested before the name is looked up.
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> registered =
        bus.interface()->isServiceRegistered(QString::fromLatin1(SingleInstance::serviceName));
    return registered.isValid() && registered.value();
}

QDBusMessage DBusRunningApp::call(const char* method, const QList<QVariant>& arguments) {
    auto message = QDBusMessage::createMethodCall(
        QString::fromLatin1(SingleInstance::serviceName),
        QString::fromLatin1(CommandService::objectPath),
        QString::fromLatin1(CommandService::interfaceName), QString::fromLatin1(method));
    message.setArguments(arguments);
    // Blocks until the reply or the timeout; a timeout comes back as an error message, which
    // outcome() words as no answer.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, callTimeoutMs);
}

RunningApp::Outcome DBusRunningApp::outcome(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) return std::nullopt;
    const QString name = reply.errorName();
    // The app's own refusal: its message reaches the user unchanged.
    if (name == QLatin1String(CommandService::failedError))
        return reply.errorMessage().toStdString();
    // The name has an owner, but the object, interface or method is not there.
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface"))
        return std::string("the running Bellwick does not take this command; restart it");
    // The app can go away between the caller's isRunning() and this call.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return std::string("Bellwick quit meanwhile");
    return "the running Bellwick did not answer: " + reply.errorMessage().toStdString();
}

RunningApp::Outcome DBusRunningApp::setAgentEnabled(std::string_view agent, bool on) {
    return outcome(
        call("SetAgentEnabled",
             {QString::fromUtf8(agent.data(), static_cast<qsizetype>(agent.size())), on}));
}

std::optional<std::map<std::string, bool>> DBusRunningApp::agentSwitches() {
    const QDBusMessage reply = call("AgentSwitches", {});
    // A reply without arguments would leave front() nothing to read.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    std::map<std::string, bool> switches;
    const QVariantMap map = qdbus_cast<QVariantMap>(reply.arguments().front());
    for (auto it = map.begin(); it != map.end(); ++it)
        switches[it.key().toStdString()] = it.value().toBool();
    return switches;
}

RunningApp::Outcome DBusRunningApp::play(std::string_view soundKey) {
    return outcome(call(
        "Play", {QString::fromUtf8(soundKey.data(), static_cast<qsizetype>(soundKey.size()))}));
}

RunningApp::Outcome DBusRunningApp::setMuted(bool muted) {
    return outcome(call("SetMuted", {muted}));
}

}  // namespace bellwick

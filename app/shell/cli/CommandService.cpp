/*
 * Translates D-Bus calls into calls on `AppCommands`, converting Qt strings and maps on the way.
 * Results that carry a reason pass through `answer`, which turns it into an error reply.
 */
#include "shell/cli/CommandService.h"

#include <QDBusMessage>

namespace bellwick {

CommandService::CommandService(AppCommands& commands, QObject* parent)
    : QObject(parent), commands_(commands) {}

CommandService::~CommandService() {
    // `bus_` is set only after a successful registration, so there is nothing to undo otherwise.
    if (bus_) bus_->unregisterObject(QString::fromLatin1(objectPath));
}

bool CommandService::registerOn(QDBusConnection bus) {
    // Only slots marked scriptable are exported, not the object's other slots.
    if (!bus.isConnected() || !bus.registerObject(QString::fromLatin1(objectPath), this,
                                                  QDBusConnection::ExportScriptableSlots))
        return false;
    bus_ = bus;
    return true;
}

void CommandService::answer(const RunningApp::Outcome& outcome) {
    // Called directly from C++ there is no message to reply to, so the reason is dropped. On a bus
    // call the error reply takes the place of the normal one.
    if (outcome && calledFromDBus())
        sendErrorReply(QString::fromLatin1(failedError), QString::fromStdString(*outcome));
}

void CommandService::SetAgentEnabled(const QString& agent, bool on) {
    answer(commands_.setAgentEnabled(agent.toStdString(), on));
}

QVariantMap CommandService::AgentSwitches() {
    QVariantMap switches;
    for (const auto& [name, on] : commands_.agentSwitches())
        switches.insert(QString::fromStdString(name), on);
    return switches;
}

void CommandService::Play(const QString& sound) { answer(commands_.play(sound.toStdString())); }

void CommandService::SetMuted(bool muted) { commands_.setMuted(muted); }

}  // namespace bellwick

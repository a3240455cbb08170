#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QVariantMap>

#include "shell/cli/AppCommands.h"

namespace bellwick {

// The running app's methods for the command line, on its well-known bus name beside "Reopen".
// A failure is an error reply whose message is the reason.
class CommandService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.bellwick.Bellwick.Commands")
  public:
    static constexpr const char* objectPath = "/com/bellwick/Bellwick/Commands";
    static constexpr const char* interfaceName = "com.bellwick.Bellwick.Commands";
    static constexpr const char* failedError = "com.bellwick.Bellwick.Error.Failed";

    explicit CommandService(AppCommands& commands, QObject* parent = nullptr);
    ~CommandService() override;

    // Before the name is claimed, so that whoever sees the name finds the methods.
    bool registerOn(QDBusConnection bus);

  public slots:
    Q_SCRIPTABLE void SetAgentEnabled(const QString& agent, bool on);
    Q_SCRIPTABLE QVariantMap AgentSwitches();
    Q_SCRIPTABLE void Play(const QString& sound);
    Q_SCRIPTABLE void SetMuted(bool muted);

  private:
    void answer(const RunningApp::Outcome& outcome);

    AppCommands& commands_;
    std::optional<QDBusConnection> bus_;
};

}  // namespace bellwick

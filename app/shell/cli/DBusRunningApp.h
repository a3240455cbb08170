#pragma once

#include <QDBusMessage>
#include <QList>
#include <QVariant>

#include "shell/cli/RunningApp.h"

namespace bellwick {

// The running app over the session bus: its well-known name and its commands' methods.
class DBusRunningApp final : public RunningApp {
  public:
    bool isRunning() override;
    Outcome setAgentEnabled(std::string_view agent, bool on) override;
    std::optional<std::map<std::string, bool>> agentSwitches() override;
    Outcome play(std::string_view soundKey) override;
    Outcome setMuted(bool muted) override;

  private:
    QDBusMessage call(const char* method, const QList<QVariant>& arguments);
    static Outcome outcome(const QDBusMessage& reply);
};

}  // namespace bellwick

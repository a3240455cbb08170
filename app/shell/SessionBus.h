#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "settings/Setting.h"
#include "shell/BusReconnect.h"

namespace bellwick {

// The application's connection to the session bus, and its way back when the bus goes: a
// connection of its own (Qt's default one cannot be replaced once the bus has closed it), a
// watch for its loss, and the attempts of BusReconnect, each of which connects afresh and runs
// the rejoin steps (take the name again, listen for agents again, put the tray item up again).
// Whatever the app exports on the bus registers here, and again in its rejoin step. When the
// bus does not come back, `exit` is called with status 1. Main thread.
class SessionBus final : public QObject {
    Q_OBJECT

  public:
    using Rejoin = std::function<BusReconnect::Attempt(QDBusConnection& bus)>;

    // Connects to the session bus of the environment.
    SessionBus(MainQueue& queue, Log& log, std::function<void(int status)> exit);
    ~SessionBus() override;

    // Whether there was a bus to connect to at start; without one the app runs alone.
    bool available() const { return available_; }
    QDBusConnection& connection() { return connection_; }
    // Runs at each rejoin, in the order added; `what` names it in the log once it worked.
    Subscription addRejoin(std::string what, Rejoin step);
    // Another connection to the bus noticed it went.
    void lost(std::string_view why);
    bool reconnecting() const { return reconnect_.reconnecting(); }

  private slots:
    void disconnected();

  private:
    struct Step {
        std::string what;
        Rejoin step;
    };

    void connect();
    void drop();
    void watchClosing(bool on);
    BusReconnect::Attempt attempt();

    Log& log_;
    QDBusConnection connection_;
    bool available_ = false;
    std::shared_ptr<std::list<Step>> steps_ = std::make_shared<std::list<Step>>();
    BusReconnect reconnect_;
};

}  // namespace bellwick

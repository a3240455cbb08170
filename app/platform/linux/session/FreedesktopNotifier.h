#pragma once

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/AgentWindows.h"
#include "platform/DesktopNotifier.h"
#include "platform/Log.h"

class QDBusPendingCallWatcher;

namespace bellwick {

// Desktop notices through org.freedesktop.Notifications on the session bus: the app's icon, no
// sound of the service's own, and per tag one notice that each later one replaces; a "Show"
// action where the service offers actions and the agent's window can be found. Every call is
// asynchronous; with no service on the bus the notice is dropped and the log says why, once
// until the service answers again.
class FreedesktopNotifier final : public QObject, public DesktopNotifier {
    Q_OBJECT

  public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    // Tags remembered with their notice's id; a tag forgotten starts a new notice.
    static constexpr std::size_t tagLimit = 64;

    // Without windows, or without a window found, a notice offers no action.
    FreedesktopNotifier(QDBusConnection bus, Log& log, AgentWindows* windows = nullptr);

    void show(const DesktopNotice& notice) override;
    // The bus came back as a new connection: the service there knows none of the notices.
    void reconnect(QDBusConnection bus);

  private:
    struct Capabilities {
        bool markup = false;  // bodies are markup
        bool actions = false;
    };
    struct Shown {
        std::uint32_t id = 0;  // the service's, 0 before the first answer
        bool sending = false;  // a Notify waits for its answer: the next one needs its id
        std::optional<DesktopNotice> next;
    };

    void listen();
    void askCapabilities();
    void send(const std::string& tag);
    void sendWaiting();
    void unavailable(const QString& why);
    void forgetOldTags();
    Q_SLOT void actionInvoked(uint id, const QString& action);
    Q_SLOT void closed(uint id, uint reason);

    QDBusConnection bus_;
    Log& log_;
    AgentWindows* windows_;
    std::map<std::string, Shown> shown_;
    // The window each shown notice's "Show" raises, by the service's id.
    std::map<std::uint32_t, AgentWindows::Window> showable_;
    std::optional<Capabilities> capabilities_;  // unknown until the service says
    bool asking_ = false;
    std::uint64_t connection_ = 0;  // counts reconnections: answers on an old one are dropped
    bool saidUnavailable_ = false;
};

}  // namespace bellwick

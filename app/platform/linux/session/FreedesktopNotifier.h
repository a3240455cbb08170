#pragma once

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/DesktopNotifier.h"
#include "platform/Log.h"

class QDBusPendingCallWatcher;

namespace bellwick {

// Desktop notices through org.freedesktop.Notifications on the session bus: the app's icon, no
// sound of the service's own, and per tag one notice that each later one replaces. Every call
// is asynchronous; with no service on the bus the notice is dropped and the log says why, once
// until the service answers again.
class FreedesktopNotifier final : public QObject, public DesktopNotifier {
    Q_OBJECT

  public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    // Tags remembered with their notice's id; a tag forgotten starts a new notice.
    static constexpr std::size_t tagLimit = 64;

    FreedesktopNotifier(QDBusConnection bus, Log& log);

    void show(const DesktopNotice& notice) override;

  private:
    struct Shown {
        std::uint32_t id = 0;  // the service's, 0 before the first answer
        bool sending = false;  // a Notify waits for its answer: the next one needs its id
        std::optional<DesktopNotice> next;
    };

    void askCapabilities();
    void send(const std::string& tag);
    void sendWaiting();
    void unavailable(const QString& why);
    void forgetOldTags();

    QDBusConnection bus_;
    Log& log_;
    std::map<std::string, Shown> shown_;
    std::optional<bool> markup_;  // whether bodies are markup; unknown until the service says
    bool asking_ = false;
    bool saidUnavailable_ = false;
};

}  // namespace bellwick

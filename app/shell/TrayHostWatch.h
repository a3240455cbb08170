#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <string>

#include "platform/MainQueue.h"

class QDBusServiceWatcher;

namespace bellwick {

class XEmbedTrayWatch;

// Which kind of tray was found when the wait ended.
enum class TrayHost { statusNotifier, xembed, none };

// At login the panel may come up after Bellwick, and Qt decides only once which tray to use.
// This calls `ready` once a host is there: a StatusNotifierWatcher with a registered host on
// the session bus, or an XEmbed system tray on the X display, whichever comes first; with
// TrayHost::none when the wait is over without one, at once when there is nothing to watch.
class TrayHostWatch final : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr Duration watcherWait = std::chrono::seconds(30);

    using Ready = std::function<void(TrayHost)>;

    // `x11Display` empty: no XEmbed tray is looked for.
    TrayHostWatch(MainQueue& queue, Duration limit, Ready ready,
                  QDBusConnection bus = QDBusConnection::sessionBus(),
                  const std::string& x11Display = {}, QObject* parent = nullptr);
    ~TrayHostWatch() override;

    bool isWaiting() const { return static_cast<bool>(ready_); }

  private slots:
    void hostRegistered();

  private:
    void watcherAppeared();
    void fire(TrayHost host);

    Ready ready_;
    QDBusConnection bus_;
    TaskHandle deadline_;
    QDBusServiceWatcher* serviceWatcher_ = nullptr;
    XEmbedTrayWatch* xembed_ = nullptr;
};

}  // namespace bellwick

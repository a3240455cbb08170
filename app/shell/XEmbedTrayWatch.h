#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

struct xcb_connection_t;
class QSocketNotifier;

namespace bellwick {

// Watches an X display for a system tray of the XEmbed kind: an owner of the selection
// _NET_SYSTEM_TRAY_S<screen>, there now or announced later with the MANAGER message the
// tray sends to the root window. Its own connection, so Qt's event handling is untouched.
class XEmbedTrayWatch final : public QObject {
  public:
    // `appeared` runs (on the Qt loop) when a tray comes; never when the display cannot be
    // opened.
    XEmbedTrayWatch(const std::string& display, std::function<void()> appeared,
                    QObject* parent = nullptr);
    ~XEmbedTrayWatch() override;

    bool ok() const { return connection_ != nullptr; }
    bool trayPresent() const;

    // The display to watch for the running application: Qt's X display, none elsewhere
    // (a Wayland client cannot dock into an XEmbed tray).
    static std::string applicationDisplay();

  private:
    void readEvents();

    std::function<void()> appeared_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t selection_ = 0;
    std::uint32_t manager_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace bellwick

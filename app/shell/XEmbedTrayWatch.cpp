/*
 * Opens a separate X connection, asks for structure events on the root window and lets a socket
 * notifier wake the Qt loop when the server sends something. Each wake drains the queued events
 * and looks for a tray's announcement, while `trayPresent` asks the server directly who owns the
 * selection. If the connection cannot be made, the object stays inert: no notifier, and
 * `trayPresent` is false.
 */
#include "shell/XEmbedTrayWatch.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "shell/X11Atoms.h"

namespace bellwick {

XEmbedTrayWatch::XEmbedTrayWatch(const std::string& display, std::function<void()> appeared,
                                 QObject* parent)
    : QObject(parent), appeared_(std::move(appeared)) {
    if (display.empty()) return;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.c_str(), &screenNumber);
    // `xcb_connect` returns an object even when it fails, so the error is asked for separately and
    // the failed connection still has to be disconnected below.
    xcb_screen_t* screen = xcb_connection_has_error(c) ? nullptr : screenAt(c, screenNumber);
    if (!screen) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    selection_ = internAtom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    manager_ = internAtom(c, "MANAGER");
    // The tray announces itself to clients listening for structure changes of the root.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

XEmbedTrayWatch::~XEmbedTrayWatch() {
    // The notifier watches the connection's descriptor, so it goes before the descriptor is
    // closed.
    delete notifier_;
    if (connection_) xcb_disconnect(connection_);
}

bool XEmbedTrayWatch::trayPresent() const {
    if (!connection_ || selection_ == XCB_ATOM_NONE) return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_),
                                      nullptr),
        &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

void XEmbedTrayWatch::readEvents() {
    bool arrived = false;
    // One wake can stand for several events, so the queue is read until it is empty.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks events made by another client with a send request, as this
        // announcement is; masking it leaves the plain event type.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // The second data word names the selection taken, which passes over managers of other
            // selections and trays of other screens.
            arrived = arrived || (message->type == manager_ && message->format == 32 &&
                                  message->data.data32[1] == selection_);
        }
        std::free(event);
    }
    // A broken connection's descriptor can stay readable, which would wake the loop again and
    // again.
    if (xcb_connection_has_error(connection_)) notifier_->setEnabled(false);
    // Called after the loop, so several announcements in one batch give one call.
    if (arrived && appeared_) appeared_();
}

std::string XEmbedTrayWatch::applicationDisplay() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

}  // namespace bellwick

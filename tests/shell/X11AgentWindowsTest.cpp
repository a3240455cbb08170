// An agent's terminal window on a private X display: found through _NET_WM_PID of the agent's
// processes, and raised by asking the window manager with _NET_ACTIVE_WINDOW.
#include "shell/X11AgentWindows.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "PrivateDesktop.h"

namespace bellwick::test {
namespace {

// The test's own client: it makes the windows, and plays the window manager.
class X11Client {
  public:
    // Built only after the private desktop reports ok, because the root window is read from the
    // setup without checking the connection first.
    explicit X11Client(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~X11Client() { xcb_disconnect(c); }

    // Asks the server on each call and waits for the answer. The 0 lets the server create an atom
    // it doesn't know yet, so a name works whichever client uses it first. A failed request gives
    // XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    // Makes a child of the root that is never mapped. Without a pid the window gets no _NET_WM_PID
    // at all, which differs from one holding 0. The requests may still wait in the buffer on
    // return; clientList() flushes them.
    xcb_window_t window(std::optional<std::uint32_t> pid) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (pid)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                                32, 1, &*pid);
        return w;
    }
    // Replaces the whole list. An empty vector leaves the property in place with no entries. The
    // flush matters because the windows under test are looked up by display name, not through this
    // connection.
    void clientList(const std::vector<xcb_window_t>& windows) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, std::uint32_t(windows.size()), windows.data());
        xcb_flush(c);
    }
    // The requests a window manager gets.
    void manage() {
        // A client message sent to the root with this mask reaches only clients that selected it,
        // so manage() has to come before raise() or the request is lost.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    // Waits up to 5 s, polling every 5 ms, and drops events of other kinds on the way. Nothing in
    // that time gives nullopt.
    std::optional<xcb_client_message_event_t> clientMessage() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto* event = xcb_poll_for_event(c)) {
                // The top bit marks an event made by another client's send request: a client
                // message (33) then arrives as 161, and 161 & 0x7f is 33 again.
                const bool message = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE;
                xcb_client_message_event_t copy{};
                if (message) copy = *reinterpret_cast<xcb_client_message_event_t*>(event);
                std::free(event);
                if (message) return copy;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    xcb_connection_t* c;
    xcb_window_t root;
};

TEST(X11AgentWindowsTest, TheWindowOfTheNearestProcessThatHasOneIsRaisedThroughTheManager) {
    PrivateDesktop desktop;
    if (!desktop.ok()) GTEST_SKIP() << desktop.error();
    X11Client x(desktop.display());
    const xcb_window_t editor = x.window(100u);
    const xcb_window_t terminal = x.window(200u);
    const xcb_window_t nameless = x.window(std::nullopt);
    x.clientList({editor, terminal, nameless});

    X11AgentWindows windows(desktop.display());
    struct Case {
        const char* name;
        std::vector<int> processes;
        std::optional<AgentWindows::Window> expected;
    };
    // In the first case 300 owns no window and 200 comes before 100, so the terminal wins over the
    // editor. In the third, 0 must not match the window that has no pid.
    const Case cases[] = {
        {"the nearest forebear with a window", {300, 200, 100}, terminal},
        {"further up", {300, 100}, editor},
        {"none has one", {999, 0, -1}, std::nullopt},
        {"no processes", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(windows.find(c.processes), c.expected);
    }
    // Without a window manager's list, the top-level windows themselves.
    x.clientList({});
    const std::vector<int> editorOnly{100};
    EXPECT_EQ(windows.find(editorOnly), AgentWindows::Window(editor));

    x.manage();
    windows.raise(terminal);
    const auto message = x.clientMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, x.atom("_NET_ACTIVE_WINDOW"));
    EXPECT_EQ(message->window, terminal);
    EXPECT_EQ(message->data.data32[0], 2u) << "asked by the user, as from a pager";
}

TEST(X11AgentWindowsTest, WithoutADisplayNothingIsFoundAndRaisingDoesNothing) {
    // No server is expected at this display number. raise() returns nothing to check, so getting
    // past it is the test.
    X11AgentWindows windows(":93517");
    const std::vector<int> processes{1, 2};
    EXPECT_EQ(windows.find(processes), std::nullopt);
    windows.raise(42);
}

}  // namespace
}  // namespace bellwick::test

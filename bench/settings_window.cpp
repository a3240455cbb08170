// The settings window of the real bellwick, opened from its tray menu, with every trigger in
// shuffle mode over all built-in sounds and 200 imported custom sounds. In a session of its own
// (private bus, Xvfb, temp HOME, a fake panel). "Painted" is seen from outside, as a compositor
// sees it: the first X Damage report on the window after the click. Prints figures; asserts
// nothing.
//
//   bench_settings_window [runs=5] [cycles=20]
//
// The first open of each run is the first window of a fresh process (a cold start); it also
// waits for the General tab's content on screen, seen in the window's pixels.
//
// Goals: window painted within 150 ms of the "Settings..." click, and the General tab painted
// within 150 ms on a cold start; any tab shown within 30 ms;
// at most 20 MB more resident with the window open; no growth over 20 open/close cycles
// (within 1 MB).

#include <poll.h>
#include <signal.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "GuardedMain.h"
#include "Units.h"
#include "shell/PrivateDesktop.h"
#include "shell/TrayMenuReader.h"
#include "shell/WatcherObject.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"

namespace {

using namespace bellwick::test;
using bellwick::bench::megabytes;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Gives 0 when the process is gone or has no VmRSS line. The six characters of "VmRSS:" are cut
// off, and stol skips the blanks and stops at the unit, so "VmRSS:   51200 kB" gives 51200.
long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Time on a CPU of all the process's threads, in milliseconds: the work itself, whatever else
// the machine is doing meanwhile.
double cpuMs(pid_t pid) {
    double total = 0;
    std::error_code ec;
    // Adds up the first field of every live thread's schedstat, its nanoseconds on a CPU: 2500000
    // adds 2.5 ms. A thread that has ended is no longer listed and its time leaves the sum, so
    // callers take the difference of two readings close together. With the error code, a process
    // that is gone gives 0 and no exception.
    for (auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) total += double(ns) / 1e6;
    }
    return total;
}

// Watches the display's top-level windows for damage, and types keys through XTEST.
class DamageWatch {
  public:
    // Every early return leaves ok_ false, so ok() has to be asked before anything else is used.
    // xcb_connect gives an object even when the connection fails, which is why the destructor
    // disconnects in that case too.
    explicit DamageWatch(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const auto* ext = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!ext || !ext->present) return;
        // Extension events are numbered from a base the server hands out at run time; pump() adds
        // XCB_DAMAGE_NOTIFY to it to recognise a damage report. The extension data belongs to the
        // connection and must not be freed.
        damageEvent_ = ext->first_event;
        // The Damage extension wants its version negotiated before its other requests. The answer
        // itself is not needed, so it is freed at once.
        free(xcb_damage_query_version_reply(connection_,
                                            xcb_damage_query_version(connection_, 1, 1), nullptr));
        // Asks for CreateNotify of the root's children, which pump() turns into watches. It is
        // selected before the tree is read, so a window created between the two requests is not
        // missed.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // Windows that exist already (the app may have made some at start).
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (tree) {
            auto* children = xcb_query_tree_children(tree);
            // The children array lies inside the tree reply, so the windows are watched before the
            // reply is freed.
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) watch(children[i]);
            free(tree);
        }
        xcb_flush(connection_);
        ok_ = true;
    }
    ~DamageWatch() {
        if (connection_) xcb_disconnect(connection_);
    }
    bool ok() const { return ok_; }

    // Reads what has arrived, waiting at most `wait` for the first event.
    void pump(std::chrono::milliseconds wait) {
        pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // The result of poll is not looked at: waiting for a reply elsewhere in this class can
        // already have moved events from the socket into xcb's queue, and the loop below drains
        // those even when poll times out.
        poll(&p, 1, int(wait.count()));
        while (auto* event = xcb_poll_for_event(connection_)) {
            // The time is when the event is read here, not when the server sent it. Events left
            // unread therefore get too late a time, and callers have to pump often.
            const auto now = Clock::now();
            // The top bit marks events sent by another client and is masked off before comparing.
            // Errors come through the same queue as type 0, match neither branch and are just
            // freed.
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                watch(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
            } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
                auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                lastDamage_[d->drawable] = now;
                // The watches report only when a window's damage goes from empty to non-empty.
                // Emptying it here arms the next report; without this a window would report its
                // first paint and then stay silent. The flush sends the request without waiting
                // for a later one.
                xcb_damage_subtract(connection_, d->damage, XCB_NONE, XCB_NONE);
                xcb_flush(connection_);
            }
            free(event);
        }
    }
    // Pumps X and the Qt loop until the condition holds.
    bool until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        // The condition is tested before the deadline, so it runs at least once even with a limit
        // of zero, and again after each pump of at most about 1 ms of waiting. The Qt events have
        // to be processed as well, because the tray watcher in this same program is served by
        // them.
        while (!condition()) {
            if (Clock::now() > deadline) return false;
            pump(std::chrono::milliseconds(1));
            QCoreApplication::processEvents();
        }
        return true;
    }

    // Gives the latest report, not the first one after `since`, because one time is kept per
    // window. Asked after every pump, as until() does, it comes close to the first. A report older
    // than `since` counts as none, which keeps an earlier paint of the same window from answering
    // for a new click.
    std::optional<Clock::time_point> damagedAfter(uint32_t window, Clock::time_point since) {
        auto it = lastDamage_.find(window);
        if (it == lastDamage_.end() || it->second < since) return std::nullopt;
        return it->second;
    }
    // Whether the window shows its painted content: Qt draws the whole first frame at once,
    // light with dark text, where an unpainted X window shows the black screen behind it.
    bool showsContent(uint32_t window) {
        auto* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (!geometry) return false;
        const int width = geometry->width, height = geometry->height;
        free(geometry);
        auto* image =
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              uint16_t(width), uint16_t(height), ~0u),
                                nullptr);
        if (!image) return false;
        const uint8_t* data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        // Takes every seventh pixel of four bytes, which is plenty for a proportion. The order of
        // the colour channels does not matter to the plain average, and greys from 96 to 128 count
        // as neither light nor dark. For 800 x 600 pixels, 1920000 bytes give 68572 samples: more
        // than half, 34287, must be light, and more than one in 500, 138, must be dark.
        long light = 0, dark = 0, samples = 0;
        for (int i = 0; i + 3 < length; i += 4 * 7, ++samples) {
            const int grey = (data[i] + data[i + 1] + data[i + 2]) / 3;
            light += grey > 128;
            dark += grey < 96;
        }
        free(image);
        // Mostly the light window background, with the labels' dark text on it.
        return samples > 0 && light * 2 > samples && dark * 500 > samples;
    }
    // Looks at direct children of the root and skips those not viewable, so a window that still
    // exists but has been hidden counts as closed. The cycles in runBenchmark rely on that to see
    // the close take effect.
    std::optional<uint32_t> mappedNamed(const std::string& name) {
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree) return std::nullopt;
        std::optional<uint32_t> found;
        auto* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attrs = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
            // A window can vanish between the tree query and this one; the missing reply then
            // counts as not viewable.
            const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attrs);
            if (viewable && windowName(children[i]) == name) found = children[i];
        }
        free(tree);
        return found;
    }
    void key(const std::vector<uint32_t>& keysyms) {
        // All key codes are looked up first, since each lookup is a round trip to the server and
        // would otherwise fall between the presses. Releases go in reverse order, so for Control
        // and Tab the sequence is Control down, Tab down, Tab up, Control up, and Control is held
        // for the whole of Tab.
        std::vector<uint8_t> codes;
        codes.reserve(keysyms.size());
        for (auto sym : keysyms) codes.push_back(keycode(sym));
        for (auto c : codes) xcb_test_fake_input(connection_, XCB_KEY_PRESS, c, 0, root_, 0, 0, 0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            xcb_test_fake_input(connection_, XCB_KEY_RELEASE, *it, 0, root_, 0, 0, 0);
        xcb_flush(connection_);
    }
    void focus(uint32_t window) {
        // Keys faked through XTEST go to whichever window has the input focus, so this must come
        // before key().
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }
    void requestClose(uint32_t window) {
        // Sends the message a window manager sends for its close button. The app closes the window
        // itself and its process lives on, which the memory figures need. With an empty event mask
        // the server delivers it to the client that created the window.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.format = 32;
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, false, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

  private:
    void watch(uint32_t window) {
        // The damage id is not stored, because every damage event carries it back for the subtract
        // in pump().
        const uint32_t damage = xcb_generate_id(connection_);
        xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(connection_);
    }
    uint32_t atom(const char* name) {
        // The 0 asks the server to create the name if it does not know it yet. No reply gives 0,
        // which is the "none" atom.
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
        const uint32_t a = reply ? reply->atom : 0;
        free(reply);
        return a;
    }
    std::string windowName(uint32_t window) {
        // The length of 256 counts units of four bytes, so up to 1024 bytes of the name are read.
        // The value has no terminating zero, hence the copy by length. A window without a name
        // gives an empty string.
        auto* reply =
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr);
        std::string name;
        if (reply)
            name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        std::size_t(xcb_get_property_value_length(reply)));
        free(reply);
        return name;
    }
    uint8_t keycode(uint32_t keysym) {
        const auto* setup = xcb_get_setup(connection_);
        // The table has one row of keysyms per key code, beginning at the lowest code, so the row
        // number is the index divided by the row length. With a first code of 8 and seven keysyms
        // a row, a match at index 106 is in row 15 and gives code 23. Any column matches, shifted
        // ones included. A keysym not in the table gives 0, which is no valid key code.
        const uint8_t first = setup->min_keycode, count = uint8_t(setup->max_keycode - first + 1);
        auto* map = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr);
        uint8_t code = 0;
        if (map) {
            const auto* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int i = 0; i < count * map->keysyms_per_keycode && !code; ++i)
                if (syms[i] == keysym) code = uint8_t(first + i / map->keysyms_per_keycode);
            free(map);
        }
        return code;
    }

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    int damageEvent_ = 0;
    bool ok_ = false;
    // Time of the last damage report by window id. Entries are not removed, so readers must
    // compare the time with a starting point of their own, as damagedAfter() does.
    std::map<uint32_t, Clock::time_point> lastDamage_;
};

std::vector<std::string> builtInSounds() {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list and no exception. Directory order
    // is unspecified, so the sort is what makes the custom copies the same in each run.
    for (auto& e : fs::recursive_directory_iterator(fs::path(BELLWICK_SHARE_DIR) / "Sounds", ec))
        if (e.is_regular_file()) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Every trigger in shuffle over the built-ins and 200 custom sounds.
void prepareHome(const fs::path& home) {
    // Needs at least one built-in sound, as the remainder below is taken by the list's size. The
    // list grows by one with each copy, so copy i is made from entry i: with 12 built-ins, copies
    // 0 to 11 come from them and copy 12 from custom sound 0, itself a copy of the first. The
    // built-ins are thus repeated in order.
    auto sounds = builtInSounds();
    const fs::path custom = home / ".local/share/Bellwick/CustomSounds";
    fs::create_directories(custom);
    for (int i = 0; i < 200; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Custom sound %03d.mp3", i);
        fs::copy_file(sounds.at(std::size_t(i) % sounds.size()), custom / name);
        sounds.push_back((custom / name).string());
    }
    nlohmann::json defaults{{"agentAnnouncementShown", true},
                            {"claudeAgentEnabled", false},
                            {"codexAgentEnabled", false}};
    for (const char* stem : {"chargerPlug", "chargerUnplug", "fullyCharged", "cpu", "wifiConnect",
                             "wifiDisconnect", "wifiLatency", "usbPlug", "usbUnplug",
                             "claudeNeedsYou", "claudeDone", "codexNeedsYou", "codexDone"}) {
        defaults[std::string(stem) + "SoundMode"] = "shuffle";
        defaults[std::string(stem) + "SoundPaths"] = sounds;
    }
    // Opening the file would fail without a word if its folder were missing. The temporary stream
    // is closed at the end of its statement, so the settings are complete on disk before the app
    // is started.
    fs::create_directories(home / ".config/bellwick");
    std::ofstream(home / ".config/bellwick/defaults.json") << defaults.dump();
}

// Takes the values by copy, so sorting leaves the caller's series in order. With an even count the
// median is the upper of the two middle values: the third smallest of four. The goal is printed
// beside the figures and not compared with them.
void printSeries(const char* what, std::vector<double> values, double goal) {
    std::sort(values.begin(), values.end());
    std::printf("%s (%zu): ", what, values.size());
    for (double v : values) std::printf("%.1f ", v);
    if (values.empty())
        std::printf("none\n");
    else
        std::printf("ms; median %.1f ms, worst %.1f ms (goal <= %.0f ms)\n",
                    values[values.size() / 2], values.back(), goal);
}

}  // namespace

// Each run starts a fresh app in a fresh home and takes it from tray click to first paint to every
// tab. The desktop and the tray watcher are shared by all runs. A run that finds no tray item, no
// menu entry or no painted window is reported and skipped, so a series can hold fewer values than
// there were runs.
static int runBenchmark(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const int cycles = argc > 2 ? std::atoi(argv[2]) : 20;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ensureQtApplication();
    PrivateDesktop desktop;
    if (!desktop.ok()) {
        std::printf("cannot set up a session: %s\n", desktop.error().c_str());
        return 1;
    }
    WatcherObject watcher;
    watcher.serveOn(desktop.bus());
    std::printf(
        "bellwick: %s\nbuilt-in sounds: %zu, custom sounds: 200, every trigger in shuffle "
        "over all of them\n",
        BELLWICK_APP_PATH, builtInSounds().size());

    const char* tabNames[] = {"General", "Battery", "CPU", "WiFi", "USB", "Agents", "Sounds"};
    std::vector<double> paintedMs, paintedCpu, coldGeneralMs;
    // Keyed by the index into tabNames. There is no entry 0, since the window opens on General and
    // the timed switches go from 1 to 6.
    std::map<int, std::vector<double>> tabMs, tabCpu;
    std::vector<double> hurriedMs, hurriedCpu;
    long rssBefore = 0, rssOpen = 0, rssFirstClose = 0, rssAfterCycles = 0;
    for (int run = 0; run < runs; ++run) {
        TempDir home;
        prepareHome(home.path());
        // The watcher outlives the run, so the previous app's registration would satisfy the wait
        // below at once. It has to be cleared before the new app starts.
        watcher.registeredAt.reset();
        // Connected before the app is started, so the app's windows are watched from their
        // creation.
        DamageWatch x(desktop.display());
        if (!x.ok()) {
            std::printf("no X Damage on %s\n", desktop.display().c_str());
            return 1;
        }
        ChildProcess app(desktop.command(BELLWICK_APP_PATH), desktop.environment(home.path()),
                         desktop.dir() / "app.log");
        x.until([&] { return watcher.registeredAt.has_value(); }, std::chrono::seconds(30));
        const std::optional<QString> service =
            watcher.registeredAt ? std::optional(watcher.registeredService) : std::nullopt;
        if (!service) {
            std::printf("run %d: no tray item\n", run);
            continue;
        }
        TrayMenuReader tray(desktop.bus(), *service);
        std::optional<MenuEntry> settings;
        // Asked repeatedly, because the tray item can be registered before its menu answers. The
        // entry's id is kept and used for every later click in this run.
        x.until([&] { return (settings = tray.entry(QStringLiteral("Settings..."))).has_value(); },
                std::chrono::seconds(10));
        if (!settings) {
            const auto all = tray.entries();
            std::printf("run %d: no Settings... item at %s (%zu entries)\n", run,
                        qPrintable(*service), all ? all->size() : 0);
            if (all)
                for (auto& e : *all) std::printf("  [%s]\n", qPrintable(e.label));
            continue;
        }
        // Let the start-up scans settle before measuring.
        runQtLoopFor(std::chrono::milliseconds(1500));
        const long before = residentKb(app.pid());

        // Found by name on the first open and then kept, so the later opens in the cycles wait for
        // damage on that same window.
        std::optional<uint32_t> window;
        double openCpu = 0;
        // `general`, if given, also waits for the General tab's content and takes its time.
        auto open = [&](std::optional<double>* general = nullptr) -> std::optional<double> {
            // Read before the clock is started, so that walking /proc does not count as time to
            // paint. The closing reading comes after the wait, so on the cold open the CPU figure
            // also covers the work up to the General tab's content.
            const double cpuBefore = cpuMs(app.pid());
            const auto clicked = Clock::now();
            tray.click(settings->id);
            std::optional<Clock::time_point> painted, content;
            x.until(
                [&] {
                    if (!window) window = x.mappedNamed("Bellwick Settings");
                    if (window && !painted) painted = x.damagedAfter(*window, clicked);
                    // The content's time is taken after the pixels have been fetched and so
                    // includes that round trip. If the content does not appear within the limit,
                    // the paint time is still returned and `general` stays empty.
                    if (general && window && !content && x.showsContent(*window))
                        content = Clock::now();
                    return painted.has_value() && (!general || content.has_value());
                },
                std::chrono::seconds(20));
            if (!painted) return std::nullopt;
            openCpu = cpuMs(app.pid()) - cpuBefore;
            if (general && content) *general = msSince(clicked, *content);
            return msSince(clicked, *painted);
        };
        std::optional<double> general;
        const auto first = open(&general);
        if (general) coldGeneralMs.push_back(*general);
        if (!first) {
            std::printf("run %d: the window was never painted\n", run);
            continue;
        }
        paintedMs.push_back(*first);
        paintedCpu.push_back(openCpu);
        // The second run chooses the Battery tab at once (within 0.1 s), before the window has
        // had a quiet moment to prepare it; the others wait as a person would.
        const bool hurried = run == 1;
        if (!hurried) runQtLoopFor(std::chrono::milliseconds(300));
        x.focus(*window);
        runQtLoopFor(std::chrono::milliseconds(100));  // focus settles
        // Each tab in turn, by the keyboard (Ctrl+Tab), as the window opens on the first.
        for (int tab = 1; tab < 7; ++tab) {
            // Reads away reports of earlier repaints. Events are timed when they are read, so one
            // left waiting would be dated after the key press and taken for the new tab.
            x.pump(std::chrono::milliseconds(0));
            const double cpuBefore = cpuMs(app.pid());
            // The time runs from before key(), so the two keyboard table lookups it makes are part
            // of the figure.
            const auto pressed = Clock::now();
            x.key({0xffe3 /* Control_L */, 0xff09 /* Tab */});
            std::optional<Clock::time_point> shown;
            x.until([&] { return (shown = x.damagedAfter(*window, pressed)).has_value(); },
                    std::chrono::seconds(5));
            if (shown) {
                // Only the first switch of the second run is hurried; its later tabs join the
                // ordinary series. With a single run the hurried series stays empty.
                auto& into = hurried && tab == 1 ? hurriedMs : tabMs[tab];
                into.push_back(msSince(pressed, *shown));
                (hurried && tab == 1 ? hurriedCpu : tabCpu[tab])
                    .push_back(cpuMs(app.pid()) - cpuBefore);
            }
            runQtLoopFor(std::chrono::milliseconds(150));
        }
        x.key({0xffe3, 0xff09});  // back to the first tab
        runQtLoopFor(std::chrono::milliseconds(300));
        // Read after all seven tabs have been shown, so the figure includes what showing them has
        // made the app keep.
        const long openKb = residentKb(app.pid());
        if (run == 0) {
            rssBefore = before;
            rssOpen = openKb;
            // Each cycle closes the window and opens it again, so the loop ends with it open and
            // the last reading compares with rssOpen, also taken with it open. Waiting for the
            // window to go keeps the next click from meeting one that is still up.
            for (int c = 0; c < cycles; ++c) {
                x.requestClose(*window);
                x.until([&] { return !x.mappedNamed("Bellwick Settings"); },
                        std::chrono::seconds(5));
                runQtLoopFor(std::chrono::milliseconds(100));
                if (c == 0) rssFirstClose = residentKb(app.pid());
                if (!open()) break;
                runQtLoopFor(std::chrono::milliseconds(100));
            }
            runQtLoopFor(std::chrono::milliseconds(500));
            rssAfterCycles = residentKb(app.pid());
        }
        app.signal(SIGTERM);
        // Waits for the app to end before its home folder is removed at the end of the run and the
        // next app registers with the same watcher.
        app.waitForExit(std::chrono::seconds(10));
    }
    // Shows how busy the machine was, for judging the elapsed times against the CPU times. The
    // string made by the lambda lives until the call has finished, so its c_str() stays valid for
    // printf.
    std::printf("load average at the end: %s",
                [] {
                    std::ifstream in("/proc/loadavg");
                    std::string line;
                    std::getline(in, line);
                    return line + "\n";
                }()
                    .c_str());
    printSeries("\"Settings...\" click to the window painted", paintedMs, 150);
    printSeries("  the app's CPU time for it", paintedCpu, 150);
    printSeries("\"Settings...\" click to the General tab painted, cold start", coldGeneralMs, 150);
    for (auto& [tab, values] : tabMs) {
        printSeries((std::string("switch to ") + tabNames[tab]).c_str(), values, 30);
        printSeries("  the app's CPU time for it", tabCpu[tab], 30);
    }
    printSeries("Battery chosen at once after the window painted", hurriedMs, 30);
    printSeries("  the app's CPU time for it", hurriedCpu, 30);
    // These figures come from the first run alone and stay 0 if that run was skipped.
    std::printf(
        "resident before opening: %.1f MB; with the window open: %.1f MB (+%.1f MB, goal "
        "<= +20 MB)\n",
        megabytes(rssBefore), megabytes(rssOpen), megabytes(rssOpen - rssBefore));
    std::printf(
        "after the first close: %.1f MB; open after %d open/close cycles: %.1f MB "
        "(%+.1f MB against the first open, goal within 1 MB)\n",
        megabytes(rssFirstClose), cycles, megabytes(rssAfterCycles),
        megabytes(rssAfterCycles - rssOpen));
    return 0;
}

int main(int argc, char** argv) { return bellwick::bench::guardedMain(argc, argv, runBenchmark); }

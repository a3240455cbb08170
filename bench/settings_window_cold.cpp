// The settings window on a cold start of the real bellwick, in a session of its own (private
// bus, Xvfb, temp HOME, a fake panel): the time from choosing "Settings..." in the tray menu
// over dbusmenu to the General tab on screen, the first window of the process. Prints
// figures; asserts nothing.
//
//   bench_settings_window_cold [runs=7]
//
// Goal: within 150 ms.

#include <signal.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

// The test harness's session and process helpers, compiled into this one program.
#include "shell/PrivateDesktop.cpp"
#include "shell/TrayMenuReader.cpp"
#include "shell/WatcherObject.h"
#include "shell/X11Windows.cpp"
#include "support/QtLoop.cpp"
#include "support/TempDir.cpp"

namespace {

using namespace bellwick::test;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Whether the window shows its painted content: Qt draws the whole first frame at once, light
// with dark text, where an unpainted X window shows the black screen behind it.
bool painted(xcb_connection_t* connection, std::uint32_t window) {
    auto geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry) return false;
    const int width = geometry->width, height = geometry->height;
    std::free(geometry);
    auto image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          std::uint16_t(width), std::uint16_t(height), ~0u),
                            nullptr);
    if (!image) return false;
    const std::uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    long light = 0, dark = 0, samples = 0;
    for (int i = 0; i + 3 < length; i += 4 * 7, ++samples) {
        const int grey = (data[i] + data[i + 1] + data[i + 2]) / 3;
        light += grey > 128;
        dark += grey < 96;
    }
    std::free(image);
    // Mostly the light window background, with the labels' dark text on it.
    return samples > 0 && light * 2 > samples && dark * 500 > samples;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ensureQtApplication();
    PrivateDesktop desktop;
    if (!desktop.ok()) {
        std::printf("cannot set up a session: %s\n", desktop.error().c_str());
        return 1;
    }
    WatcherObject watcher;
    watcher.serveOn(desktop.bus());
    xcb_connection_t* x = xcb_connect(desktop.display().c_str(), nullptr);
    X11Windows windows(desktop.display());

    std::printf("bellwick: %s\n", BELLWICK_APP_PATH);
    std::vector<double> shownMs, paintedMs;
    for (int run = 0; run < runs; ++run) {
        TempDir home;
        fs::create_directories(home / ".config/bellwick");
        std::ofstream(home / ".config/bellwick/defaults.json")
            << R"({"agentAnnouncementShown": true})";
        watcher.registeredAt.reset();
        ChildProcess app(desktop.command(BELLWICK_APP_PATH), desktop.environment(home.path()),
                         desktop.dir() / "app.log");
        runQtLoopUntil([&] { return watcher.registeredAt.has_value(); }, std::chrono::seconds(30));
        if (!watcher.registeredAt) {
            std::printf("run %d: the tray item never registered\n", run + 1);
            continue;
        }
        runQtLoopFor(std::chrono::milliseconds(700));  // start-up settles, as before a user's click
        TrayMenuReader tray(desktop.bus(), watcher.registeredService);
        auto settings = tray.entry(QStringLiteral("Settings..."));
        if (!settings) {
            std::printf("run %d: no Settings... item\n", run + 1);
            continue;
        }
        const auto clicked = Clock::now();
        tray.click(settings->id);
        std::optional<X11Windows::Window> window;
        std::optional<Clock::time_point> mapped, drawn;
        while (!drawn && Clock::now() - clicked < std::chrono::seconds(10)) {
            if (!window)
                for (auto& w : windows.named("Bellwick Settings"))
                    if (w.viewable) window = w;
            if (window && !mapped) mapped = Clock::now();
            if (window && painted(x, window->id)) drawn = Clock::now();
            QCoreApplication::processEvents();
        }
        auto ms = [&](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - clicked).count();
        };
        if (mapped) shownMs.push_back(ms(*mapped));
        if (drawn) paintedMs.push_back(ms(*drawn));
        std::printf("run %d: window mapped %.1f ms, General tab painted %.1f ms\n", run + 1,
                    mapped ? ms(*mapped) : -1.0, drawn ? ms(*drawn) : -1.0);
        app.signal(SIGTERM);
        app.waitForExit(std::chrono::seconds(10));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1.0 : v[v.size() / 2];
    };
    std::printf("\"Settings...\" click to window mapped: median %.1f ms (%zu runs)\n",
                median(shownMs), shownMs.size());
    std::printf(
        "\"Settings...\" click to General tab painted, cold: median %.1f ms, worst %.1f ms "
        "(%zu runs; goal <= 150 ms)\n",
        median(paintedMs),
        paintedMs.empty() ? -1.0 : *std::max_element(paintedMs.begin(), paintedMs.end()),
        paintedMs.size());
    xcb_disconnect(x);
    return 0;
}

/*
 * Runs a headless sway with waybar's tray in a temporary folder and lets tests start programs
 * there, list tray items and windows, and take pictures. The constructor works in a fixed order:
 * the session bus, the runtime folder, sway, its two sockets, then waybar, until the tray's
 * watcher is on the bus. The first step that fails leaves its reason in error_ and ends the start.
 * The socket paths found on the way, wayland_ and ipc_, are what the later methods use to reach
 * this sway.
 */
#include "SwayDesktop.h"

#include <signal.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/QtLoop.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// A file that cannot be opened gives an empty string, so a log that does not exist yet can be read
// as well.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every window's title in sway's tree, tiled or floating.
void collectTitles(const nlohmann::json& node, std::vector<std::string>& titles) {
    // In sway's tree, windows carry a pid while outputs and workspaces do not. A window may have a
    // null name, which the string test leaves out.
    if (node.contains("pid") && node.value("name", nlohmann::json()).is_string())
        titles.push_back(node["name"].get<std::string>());
    // sway keeps floating windows in a list of their own. The configuration below floats the
    // windows titled Bellwick, so following "nodes" alone would miss them.
    for (const char* children : {"nodes", "floating_nodes"})
        if (node.contains(children))
            for (const auto& child : node[children]) collectTitles(child, titles);
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

SwayDesktop::SwayDesktop() {
    if (!session_.ok()) {
        error_ = session_.error();
        return;
    }
    runtime_ = dir_ / "run";
    fs::create_directories(runtime_);
    // XDG_RUNTIME_DIR is expected to be accessible to its owner only.
    fs::permissions(runtime_, fs::perms::owner_all);
    fs::create_directories(dir_ / "home");
    // The settings window floats at its own size, as on a desktop that does not tile.
    const auto config = dir_.write("sway.conf",
                                   "output HEADLESS-1 resolution 1280x800 bg #3c3f41 solid_color\n"
                                   "xwayland disable\n"
                                   "for_window [title=\"Bellwick\"] floating enable\n");
    std::vector<std::string> argv;
    // As root, sway is started in a new user namespace in which it runs as user and group 1000.
    // The "--" ends unshare's options, so the "-c" added next goes to sway.
    if (::geteuid() == 0)
        argv = {"/usr/bin/unshare", "--user", "--map-user=1000", "--map-group=1000", "--"};
    argv.insert(argv.end(), {"/usr/bin/sway", "-c", config.string()});
    // No socket is known yet, so this environment has neither WAYLAND_DISPLAY nor SWAYSOCK. The
    // added variables let sway run without a screen, a graphics card or input devices.
    auto env = toolEnvironment();
    env.insert({{"WLR_BACKENDS", "headless"},
                {"WLR_RENDERER", "pixman"},
                {"WLR_LIBINPUT_NO_DEVICES", "1"}});
    sway_.emplace(argv, env, dir_ / "sway.log");
    // sway picks the full socket names itself, so only their beginnings can be waited for. Both
    // are needed: Wayland clients connect to the first, swaymsg to the second.
    if (!waitForFile("wayland-", wayland_, std::chrono::seconds(10)) ||
        !waitForFile("sway-ipc.", ipc_, std::chrono::seconds(10))) {
        error_ = "sway did not start: " + readAll(dir_ / "sway.log");
        return;
    }

    // Only the tray: the other modules would read the machine's clock, load and network.
    const auto bar =
        dir_.write("waybar.json",
                   R"({"layer": "top", "position": "top", "height": 30, "modules-right": ["tray"],)"
                   R"( "tray": {"icon-size": 20, "spacing": 8}})");
    const auto style = dir_.write("waybar.css",
                                  "* { font-family: sans-serif; font-size: 13px; }\n"
                                  "window#waybar { background: #202020; color: #ffffff; }\n");
    // toolEnvironment is called afresh here: unlike sway's, waybar's environment now includes the
    // two sockets, and waybar needs the Wayland one to connect.
    waybar_.emplace(
        std::vector<std::string>{"/usr/bin/waybar", "-c", bar.string(), "-s", style.string()},
        toolEnvironment(), dir_ / "waybar.log");
    // A running waybar is not enough: until the watcher's name is on the bus, an app has nowhere
    // to register its tray item.
    if (!runQtLoopUntil([&] { return bus().interface()->isServiceRegistered(kWatcher).value(); },
                        std::chrono::seconds(15)))
        error_ = "waybar's tray did not take " + kWatcher.toStdString() + ": " + log();
}

// waybar is a client of sway and is stopped first. A child that was never started, because the
// constructor returned early, is skipped; the others get up to five seconds each to exit.
SwayDesktop::~SwayDesktop() {
    for (auto* child : {&waybar_, &sway_})
        if (*child) {
            (*child)->signal(SIGTERM);
            (*child)->waitForExit(std::chrono::seconds(5));
        }
}

// Polls the runtime folder while the Qt loop runs. found is written only on success and keeps its
// old value on a timeout.
bool SwayDesktop::waitForFile(const std::string& prefix, fs::path& found,
                              std::chrono::milliseconds limit) {
    return runQtLoopUntil(
        [&] {
            // With an error code, a folder that cannot be read ends this round without an
            // exception, and the next poll tries again.
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(runtime_, ec)) {
                const auto name = entry.path().filename().string();
                // The type matters as well as the name: next to a socket such as wayland-1 lies
                // the plain file wayland-1.lock, which has the same prefix.
                if (name.starts_with(prefix) && entry.is_socket(ec)) {
                    found = entry.path();
                    return true;
                }
            }
            return false;
        },
        limit);
}

// Built from nothing, so no variable of the test's own environment is passed on through this map.
std::map<std::string, std::string> SwayDesktop::toolEnvironment() const {
    std::map<std::string, std::string> env{
        {"HOME", (dir_ / "home").string()},
        {"XDG_RUNTIME_DIR", runtime_.string()},
        {"DBUS_SESSION_BUS_ADDRESS", session_.busAddress()},
        {"PATH", "/usr/bin:/bin"},
        {"LANG", "C.UTF-8"},
        // GTK's accessibility bridge would look for a bus of its own.
        {"NO_AT_BRIDGE", "1"},
    };
    // These are full paths, which Wayland clients accept in place of a name inside
    // XDG_RUNTIME_DIR.
    if (!wayland_.empty()) env["WAYLAND_DISPLAY"] = wayland_.string();
    if (!ipc_.empty()) env["SWAYSOCK"] = ipc_.string();
    return env;
}

std::vector<std::string> SwayDesktop::command(const fs::path& program) const {
    return session_.command(program);
}

// Starts from the session's environment and turns it towards sway. DISPLAY is removed so that the
// app cannot reach an X server, and the platform is set so that Qt uses Wayland.
std::map<std::string, std::string> SwayDesktop::environment(const fs::path& home) const {
    auto env = session_.environment(home);
    env.erase("DISPLAY");
    env["QT_QPA_PLATFORM"] = "wayland";
    env["WAYLAND_DISPLAY"] = wayland_.string();
    env["SWAYSOCK"] = ipc_.string();
    return env;
}

// True only if swaymsg exits with 0; its output is discarded.
bool SwayDesktop::run(const std::string& command) const {
    const std::string line =
        "SWAYSOCK=" + quoted(ipc_.string()) + " swaymsg " + quoted(command) + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

QStringList SwayDesktop::registeredItems() {
    QDBusInterface watcher(kWatcher, QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.freedesktop.DBus.Properties"), bus());
    // The watcher uses the same text as its bus name and its interface name, so kWatcher serves
    // both for the connection above and for the property here.
    QDBusReply<QVariant> reply = watcher.call(QStringLiteral("Get"), kWatcher,
                                              QStringLiteral("RegisteredStatusNotifierItems"));
    // A failed call gives an empty list, the same as a tray without items.
    return reply.isValid() ? reply.value().toStringList() : QStringList();
}

std::vector<std::string> SwayDesktop::windowTitles() const {
    const std::string command = "SWAYSOCK=" + quoted(ipc_.string()) + " swaymsg -r -t get_tree";
    // The deleter closes the pipe on each way out of the function, including an exception.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    // One read takes at most 4095 characters, so long output is joined from pieces: a line of
    // 10000 arrives as 4095, 4095 and 1810.
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    std::vector<std::string> titles;
    // Parsing is told not to throw. Empty or broken output becomes a discarded value, and the list
    // of titles stays empty.
    auto tree = nlohmann::json::parse(out, nullptr, false);
    if (!tree.is_discarded()) collectTitles(tree, titles);
    return titles;
}

// Pictures go into the build folder, not the temporary one, so they outlast this object. The
// result is true only if grim exits with 0.
bool SwayDesktop::screenshot(const std::string& name) const {
    const auto dir = fs::path(BELLWICK_BUILD_DIR) / "screenshots";
    fs::create_directories(dir);
    const std::string command = "WAYLAND_DISPLAY=" + quoted(wayland_.string()) +
                                " XDG_RUNTIME_DIR=" + quoted(runtime_.string()) + " grim " +
                                quoted((dir / (name + ".png")).string()) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// sway's log comes first. If waybar has not been started, its part is empty.
std::string SwayDesktop::log() const {
    return readAll(dir_ / "sway.log") + readAll(dir_ / "waybar.log");
}

}  // namespace bellwick::test

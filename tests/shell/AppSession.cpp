/*
 * Runs the app as a child process on a private desktop and watches it through its tray item,
 * windows, logs and defaults file. A test checks problem() first, then calls start() and
 * waitForTrayItem(), which creates the reader that waitForEntry() and tray() dereference. The
 * waits for tray and windows run the Qt loop, because the fake watcher lives in this process and
 * the app's registration has to be handled here.
 */
#include "AppSession.h"

#include <signal.h>

#include <fstream>
#include <sstream>

#include "support/QtLoop.h"

namespace bellwick::test {

AppSession::AppSession(bool panelFirst, QSize screen) : desktop(true, screen) {
    // On this return x11_ and watcher_ stay null, so problem() has to report the desktop's error
    // before it looks at x11_.
    if (!desktop.ok()) return;
    if (panelFirst) startPanel();
    x11_ = std::make_unique<X11Windows>(desktop.display());
}

void AppSession::startPanel() {
    watcher_ = std::make_unique<FakeStatusNotifierWatcher>(desktop.bus());
}

AppSession::~AppSession() {
    if (app_) {
        app_->signal(SIGTERM);
        // No status after ten seconds means the app is still running; its ChildProcess is then
        // destroyed here, ahead of the other members.
        if (!app_->waitForExit(std::chrono::seconds(10))) app_.reset();
    }
}

std::string AppSession::problem() const {
    if (!desktop.ok()) return desktop.error();
    if (watcher_ && !watcher_->ok()) return "the fake StatusNotifierWatcher could not register";
    if (!x11_->ok()) return "cannot open the X display";
    return {};
}

void AppSession::writeDefaults(const nlohmann::json& values) {
    home_.write(".config/bellwick/defaults.json", values.dump(2));
}

std::optional<nlohmann::json> AppSession::defaults() const {
    std::ifstream in(defaultsFile());
    if (!in) return std::nullopt;
    // With exceptions off, bad JSON comes back as a discarded value, so a poll that meets a
    // half-written file gets none and can try again.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

ChildProcess& AppSession::start(const std::filesystem::path& executable) {
    if (watcher_) watcher_->items.clear();  // the next registration is this run's
    auto env = desktop.environment(home());
    for (const auto& [key, value] : extraEnvironment) env[key] = value;
    app_ =
        std::make_unique<ChildProcess>(desktop.command(executable), env, desktop.dir() / "app.log");
    return *app_;
}

std::optional<int> AppSession::launchAgain(std::chrono::milliseconds limit) {
    // Output goes to a log of its own, leaving app.log to the first process. extraEnvironment is
    // not applied here.
    ChildProcess second(desktop.command(BELLWICK_APP_PATH), desktop.environment(home()),
                        desktop.dir() / "second.log");
    return second.waitForExit(limit);
}

// On a timeout reader_ keeps its earlier value. After a new startPanel() this must be called
// again, to read the item on the new watcher.
bool AppSession::waitForTrayItem(std::chrono::milliseconds limit) {
    if (!runQtLoopUntil([this] { return watcher_ && !watcher_->items.isEmpty(); }, limit))
        return false;
    reader_ = std::make_unique<TrayMenuReader>(desktop.bus(), watcher_->items.front());
    return true;
}

bool AppSession::waitForEntry(const QString& label,
                              const std::function<bool(const MenuEntry&)>& condition,
                              std::chrono::milliseconds limit) {
    // A label that is not in the menu yet counts as unmet, so the wait goes on.
    return runQtLoopUntil(
        [&] {
            auto e = reader_->entry(label);
            return e && condition(*e);
        },
        limit);
}

std::optional<X11Windows::Window> AppSession::waitForWindow(const std::string& prefix,
                                                            std::chrono::milliseconds limit) {
    std::optional<X11Windows::Window> found;
    runQtLoopUntil(
        [&] {
            for (auto& w : x11_->named(prefix))
                if (w.viewable) found = w;
            return found.has_value();
        },
        limit);
    return found;
}

void AppSession::screenshot(const std::string& name) {
    const auto dir = std::filesystem::path(BELLWICK_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const std::string command = "DISPLAY=" + desktop.display() + " import -window root '" +
                                (dir / (name + ".png")).string() + "' >/dev/null 2>&1";
    // The status is dropped, so a failed picture does not fail the test.
    [[maybe_unused]] int status = std::system(command.c_str());
}

QImage AppSession::grabScreen() {
    const auto file = desktop.dir() / "screen.png";
    const std::string command = "DISPLAY=" + desktop.display() + " import -window root '" +
                                file.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return QImage(QString::fromStdString(file.string()));
}

std::optional<int> AppSession::terminate(int signal) {
    if (!app_) return std::nullopt;
    app_->signal(signal);
    return app_->waitForExit(std::chrono::seconds(15));
}

std::optional<int> AppSession::waitForExit(std::chrono::milliseconds limit) {
    if (!app_) return std::nullopt;
    return app_->waitForExit(limit);
}

std::string AppSession::secondOutput() const {
    std::ifstream in(desktop.dir() / "second.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log is read afresh at each call, so a test can poll it while the app runs; a missing file
// gives an empty string.
std::string AppSession::output() const {
    std::ifstream in(desktop.dir() / "app.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void AppSessionTest::SetUp() {
    ensureQtApplication();
    session = std::make_unique<AppSession>();
    if (auto p = session->problem(); !p.empty()) {
        if (std::getenv("BELLWICK_TEST_SESSION_BUS")) FAIL() << p;
        GTEST_SKIP() << p;
    }
}

}  // namespace bellwick::test

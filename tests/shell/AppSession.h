#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "FakeStatusNotifierWatcher.h"
#include "PrivateDesktop.h"
#include "TrayMenuReader.h"
#include "X11Windows.h"
#include "support/AgentsOnlyDefaults.h"

namespace bellwick::test {

// The real bellwick in a desktop of its own, with a temp HOME and a fake panel.
class AppSession {
  public:
    // With panelFirst false the fake panel comes up only when startPanel() is called.
    explicit AppSession(bool panelFirst = true, QSize screen = {1280, 800});
    void startPanel();
    ~AppSession();

    // Empty when the session could be set up; the reason otherwise.
    std::string problem() const;

    std::filesystem::path home() const { return home_.path(); }
    std::filesystem::path defaultsFile() const { return home() / ".config/bellwick/defaults.json"; }
    // Writes the defaults file before the start.
    void writeDefaults(const nlohmann::json& values);
    // The defaults file as it is now; none while it is missing or unreadable.
    std::optional<nlohmann::json> defaults() const;

    ChildProcess& start(const std::filesystem::path& executable = BELLWICK_APP_PATH);
    ChildProcess& app() { return *app_; }
    // Starts another bellwick in the same session and returns its exit status.
    std::optional<int> launchAgain(std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Waits for the tray item to register with the fake watcher.
    bool waitForTrayItem(std::chrono::milliseconds limit = std::chrono::seconds(20));
    TrayMenuReader& tray() { return *reader_; }
    // Runs the loop until the menu entry satisfies the condition.
    bool waitForEntry(const QString& label, const std::function<bool(const MenuEntry&)>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for a top-level window whose name begins with the prefix to be mapped.
    std::optional<X11Windows::Window> waitForWindow(
        const std::string& prefix, std::chrono::milliseconds limit = std::chrono::seconds(15));
    X11Windows& x11() { return *x11_; }

    // Saves a picture of the whole screen into <build>/screenshots.
    void screenshot(const std::string& name);
    // The whole screen as it is now; null when it could not be read.
    QImage grabScreen();
    // Stops the app with SIGTERM and returns its exit status.
    std::optional<int> terminate(int signal = SIGTERM);
    // The app's exit status once it has ended by itself; none while it still runs at the limit.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    std::string output() const;
    std::string secondOutput() const;

    PrivateDesktop desktop;
    // Added to (or replacing) the app's environment at the next start().
    std::map<std::string, std::string> extraEnvironment;

  private:
    TempDir home_;
    std::unique_ptr<FakeStatusNotifierWatcher> watcher_;
    std::unique_ptr<X11Windows> x11_;
    std::unique_ptr<ChildProcess> app_;
    std::unique_ptr<TrayMenuReader> reader_;
};

// A test of the real app in a session of its own; the session's desktop missing fails the
// test where the suite's services are promised, and skips it elsewhere.
class AppSessionTest : public ::testing::Test {
  protected:
    void SetUp() override;
    std::unique_ptr<AppSession> session;
};

}  // namespace bellwick::test

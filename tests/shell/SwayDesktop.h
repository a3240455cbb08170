#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PrivateDesktop.h"
#include "support/TempDir.h"

namespace bellwick::test {

// A Wayland desktop of its own for one test: sway on its headless backend, with waybar as the
// panel, whose tray holds the StatusNotifierWatcher on a private session bus. Sway refuses to
// run as root; there it runs in a user namespace as an ordinary user (still root outside, so
// the test and its programs reach its sockets). Stopped at the end.
class SwayDesktop {
  public:
    SwayDesktop();
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    // Empty when the desktop is up; what failed otherwise.
    const std::string& error() const { return error_; }
    QDBusConnection& bus() { return session_.bus(); }
    const std::string& busAddress() const { return session_.busAddress(); }

    // A program started in this desktop: in a network namespace of its own, with its home in
    // `home`, on Qt's Wayland platform and no X display.
    std::vector<std::string> command(const std::filesystem::path& program) const;
    std::map<std::string, std::string> environment(const std::filesystem::path& home) const;

    // The items registered with waybar's StatusNotifierWatcher, as it lists them.
    QStringList registeredItems();
    // The titles of the windows sway manages.
    std::vector<std::string> windowTitles() const;
    // Runs a sway command over its IPC ("[title=...] focus"); false when sway refused it.
    bool run(const std::string& command) const;
    const std::filesystem::path& ipcSocket() const { return ipc_; }
    // Saves a picture of the whole output into <build>/screenshots; false when grim failed.
    bool screenshot(const std::string& name) const;
    // What sway and waybar said.
    std::string log() const;

  private:
    bool waitForFile(const std::string& prefix, std::filesystem::path& found,
                     std::chrono::milliseconds limit);
    std::map<std::string, std::string> toolEnvironment() const;

    PrivateDesktop session_{false};
    TempDir dir_;
    std::filesystem::path runtime_;
    std::filesystem::path wayland_;
    std::filesystem::path ipc_;
    std::optional<ChildProcess> sway_;
    std::optional<ChildProcess> waybar_;
    std::string error_;
};

}  // namespace bellwick::test

#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QSize>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace bellwick::test {

// A started program; killed (SIGKILL) and reaped when dropped unless it has ended.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env, const std::filesystem::path& output,
                 int passFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int signal) const;
    // The exit status once the program has ended (128 + signal when killed), running the Qt
    // loop meanwhile; none when it is still running at the limit.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A session of its own for one test: a private session bus (without service activation, so
// nothing else starts) and an Xvfb display of the given size, both stopped at the end. Without
// an X display when the test brings a display server of its own.
class PrivateDesktop {
  public:
    explicit PrivateDesktop(bool withXDisplay = true, QSize screen = {1280, 800});
    ~PrivateDesktop();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& busAddress() const { return busAddress_; }
    const std::string& display() const { return display_; }
    QDBusConnection& bus() { return *bus_; }
    // Kills the X server, as a crashed or ended display session does.
    void killDisplay();
    // Kills the session bus (SIGKILL, as a crashed one); with `again`, starts a new one at the
    // same address and connects bus() to it. False when the new one did not start.
    bool killBus(bool again);
    const TempDir& dir() const { return dir_; }

    // The command line that starts a program in this session: in a network namespace of its
    // own, so nothing it does can reach an outside address (the Wi-Fi probe's target).
    std::vector<std::string> command(const std::filesystem::path& program) const;

    // The environment of an application started in this session with its home in `home`.
    std::map<std::string, std::string> environment(const std::filesystem::path& home) const;

  private:
    bool startBus();

    TempDir dir_;
    std::optional<ChildProcess> busDaemon_;
    std::optional<ChildProcess> xServer_;
    std::string busAddress_;
    std::string display_;
    std::string error_;
    std::optional<QDBusConnection> bus_;
};

// Reads the first line a child writes to a descriptor, within the limit.
std::optional<std::string> readLine(int fd, std::chrono::milliseconds limit);

}  // namespace bellwick::test

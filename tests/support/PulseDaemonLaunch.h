#pragma once

#include <spawn.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/EnvironmentEntry.h"

namespace bellwick::test {

// How the suite and the benchmarks run a PulseAudio daemon of their own with one null sink.
// As root it needs a home and a runtime folder of its own and anonymous access to its
// socket, and it must stay off the session bus: a daemon there already holds PulseAudio's
// bus name, and a second one that cannot take it refuses to start.
struct PulseDaemonLaunch {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> setEnvironment;
    std::vector<std::string> unsetEnvironment;
    std::filesystem::path socket;
    std::string address() const { return "unix:" + socket.string(); }
};

inline PulseDaemonLaunch pulseDaemonLaunch(const std::filesystem::path& dir,
                                           std::string_view sinkName) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    PulseDaemonLaunch launch;
    launch.socket = dir / "native";
    launch.argv = {
        "pulseaudio",
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--disallow-exit",
        "--use-pid-file=no",
        "--system=false",
        "--log-target=file:" + (dir / "pulse.log").string(),
        "-L",
        "module-native-protocol-unix socket=" + launch.socket.string() + " auth-anonymous=1",
        "-L",
        "module-null-sink sink_name=" + std::string(sinkName) + " rate=48000",
        "-L",
        "module-always-sink"};
    launch.setEnvironment = {{"HOME", (dir / "home").string()},
                             {"XDG_RUNTIME_DIR", (dir / "runtime").string()}};
    launch.unsetEnvironment = {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "PULSE_SERVER"};
    return launch;
}

// The launch's environment on top of the given one (KEY=VALUE entries).
inline std::vector<std::string> pulseDaemonEnvironment(const PulseDaemonLaunch& launch,
                                                       const std::vector<std::string>& base) {
    std::vector<std::string> env;
    for (const auto& entry : base) {
        const auto name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& unset : launch.unsetEnvironment) replaced = replaced || name == unset;
        for (const auto& [key, value] : launch.setEnvironment) replaced = replaced || name == key;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [key, value] : launch.setEnvironment)
        env.push_back(environmentEntry(key, value));
    return env;
}

// Starts the daemon with the launch's environment on top of the given one; -1 on failure.
inline pid_t spawnPulseDaemon(const PulseDaemonLaunch& launch,
                              const std::vector<std::string>& baseEnvironment) {
    auto env = pulseDaemonEnvironment(launch, baseEnvironment);
    auto args = launch.argv;
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

}  // namespace bellwick::test

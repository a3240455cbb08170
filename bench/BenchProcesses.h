#pragma once

// Child processes for benchmarks that run the real programs: a private dbus-daemon, a private
// PulseAudio daemon with a null sink, and programs started with an exact environment.
// Header-only, so each benchmark stays one program.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/EnvironmentEntry.h"
#include "support/PulseDaemonLaunch.h"

namespace bellwick::bench {

using Environment = std::map<std::string, std::string>;

// Starts argv[0] (a path, or a name looked up on PATH) with exactly `env`, stdout and stderr
// appended to `output`, and `input` already waiting on its stdin. -1 when it cannot start.
inline pid_t spawnProcess(const std::vector<std::string>& argv, const Environment& env,
                          const std::filesystem::path& output, const std::string* input = nullptr,
                          int passFd = -1) {
    int in[2] = {-1, -1};
    if (input != nullptr) {
        // Small enough for the pipe buffer: written before the child starts.
        if (pipe2(in, O_CLOEXEC) != 0) return -1;
        if (write(in[1], input->data(), input->size()) != static_cast<ssize_t>(input->size())) {
            close(in[0]);
            close(in[1]);
            return -1;
        }
        close(in[1]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input != nullptr)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);

    std::vector<std::string> args = argv;
    std::vector<std::string> entries;
    entries.reserve(env.size());
    for (const auto& [key, value] : env) entries.push_back(test::environmentEntry(key, value));
    std::vector<char*> argp, envp;
    argp.reserve(args.size() + 1);
    envp.reserve(entries.size() + 1);
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        args.front().find('/') == std::string::npos
            ? posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data())
            : posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (input != nullptr) close(in[0]);
    return spawned == 0 ? pid : -1;
}

// The exit status once the process has ended (128 + signal when killed), waiting at most
// `limit`; none while it still runs.
inline std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// SIGTERM, then SIGKILL when it has not ended within `grace`.
inline std::optional<int> stopProcess(pid_t pid,
                                      std::chrono::milliseconds grace = std::chrono::seconds(5)) {
    if (pid <= 0) return std::nullopt;
    kill(pid, SIGTERM);
    if (auto status = waitForExit(pid, grace)) return status;
    kill(pid, SIGKILL);
    return waitForExit(pid, std::chrono::seconds(5));
}

struct Daemon {
    pid_t pid = -1;
    std::string address;  // in the form its clients expect
};

// A session bus of its own, without service activation so nothing else is started.
inline Daemon startSessionBus(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const auto config = dir / "bus.conf";
    {
        std::FILE* out = std::fopen(config.c_str(), "w");
        if (!out) return {};
        std::fprintf(out,
                     "<busconfig><type>session</type><listen>unix:path=%s</listen>"
                     "<auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n",
                     (dir / "bus").c_str());
        std::fclose(out);
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    Daemon daemon;
    daemon.pid = spawnProcess({"/usr/bin/dbus-daemon", "--config-file=" + config.string(),
                               "--nofork", "--nopidfile", "--print-address=3"},
                              {{"PATH", "/usr/bin:/bin"}}, dir / "dbus.log", nullptr, out[1]);
    close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char c = 0;
    while (daemon.pid > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        if (read(out[0], &c, 1) != 1 || c == '\n') break;
        daemon.address.push_back(c);
    }
    close(out[0]);
    return daemon;
}

// A PulseAudio daemon of its own with the null sink "bellwick_null" as its default sink.
inline Daemon startPulseAudio(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const auto launch = test::pulseDaemonLaunch(dir, "bellwick_null");
    std::map<std::string, std::string> env{{"PATH", "/usr/bin:/bin"}};
    for (const auto& [key, value] : launch.setEnvironment) env[key] = value;
    const auto socket = launch.socket;
    Daemon daemon;
    daemon.pid = spawnProcess(launch.argv, env, dir / "pulse.out");
    if (daemon.pid <= 0) return {};
    for (int i = 0; i < 500 && !fs::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(socket)) {
        stopProcess(daemon.pid);
        return {};
    }
    daemon.address = "unix:" + socket.string();
    // The socket appears before the modules after it are loaded.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return daemon;
}

// A fresh folder /tmp/<prefix>-XXXXXX for a benchmark's files; empty when none can be made.
inline std::filesystem::path temporaryFolder(const std::string& prefix) {
    std::string name = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) return {};
    return name;
}

// The environment of a bellwick running in a temp HOME, whose folders it creates, with the
// offscreen platform; and that of a hook run an agent starts there.
inline Environment appEnvironment(const std::filesystem::path& home, const std::string& bus,
                                  const std::string& pulse) {
    namespace fs = std::filesystem;
    fs::create_directories(home / ".config/bellwick");
    fs::create_directories(home / ".run");
    fs::permissions(home / ".run", fs::perms::owner_all);
    return {
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"XDG_RUNTIME_DIR", (home / ".run").string()},
        {"DBUS_SESSION_BUS_ADDRESS", bus},
        {"PULSE_SERVER", pulse},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"PATH", "/usr/bin:/bin"},
        {"LANG", "C.UTF-8"},
    };
}

inline Environment hookEnvironment(const std::filesystem::path& home, const std::string& bus) {
    return {{"HOME", home.string()}, {"DBUS_SESSION_BUS_ADDRESS", bus}, {"PATH", "/usr/bin:/bin"}};
}

// The bus and audio server a benchmark talks to: those in DBUS_SESSION_BUS_ADDRESS and
// PULSE_SERVER when both are set, private ones started in `dir` otherwise (PULSE_SERVER is then
// set for this process's own clients).
struct SessionServices {
    Daemon bus, pulse;  // started here; pid -1 when given
    std::string busAddress, pulseServer;

    bool usable() const { return !busAddress.empty() && !pulseServer.empty(); }
    void stop() {
        stopProcess(bus.pid);
        stopProcess(pulse.pid);
    }
};

inline SessionServices sessionServices(const std::filesystem::path& dir) {
    SessionServices services;
    const char* givenBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* givenPulse = std::getenv("PULSE_SERVER");
    if (givenBus && givenPulse) {
        services.busAddress = givenBus;
        services.pulseServer = givenPulse;
        return services;
    }
    services.bus = startSessionBus(dir / "bus");
    services.pulse = startPulseAudio(dir / "pulse");
    if (services.bus.address.empty() || services.pulse.address.empty()) {
        std::fprintf(stderr, "cannot start %s\n",
                     services.bus.address.empty() ? "dbus-daemon" : "pulseaudio");
        services.stop();
        return {};
    }
    services.busAddress = services.bus.address;
    services.pulseServer = services.pulse.address;
    setenv("PULSE_SERVER", services.pulseServer.c_str(), 1);
    return services;
}

}  // namespace bellwick::bench

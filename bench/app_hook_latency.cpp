// End to end: with bellwick running and the Claude agent on, the time from starting
// `bellwick-hook claude notification` with a permission-prompt input to the first non-silent
// sample at the PulseAudio null sink's monitor. Prints figures; asserts nothing.
//
//   bench_app_hook_latency [runs=15]
//
// Needs the suite's PulseAudio (PULSE_SERVER with the null sink "bellwick_null"); starts one
// of its own otherwise. Goal: median at most 10 ms.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

// The test harness's session and process helpers, compiled into this one program.
#include "shell/PrivateDesktop.cpp"
#include "shell/WatcherObject.h"
#include "support/MonitorRecorder.h"
#include "support/QtLoop.cpp"
#include "support/TempDir.cpp"
#include "support/ToneFiles.h"

extern char** environ;

namespace {

using namespace bellwick::test;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A private PulseAudio with the null sink, as the suite runs it.
void startPulse(std::optional<ChildProcess>& pulse, const fs::path& dir) {
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    pulse.emplace(
        std::vector<std::string>{
            "/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
            "--use-pid-file=no", "--system=false", "-L",
            "module-native-protocol-unix socket=" + (dir / "native").string() + " auth-anonymous=1",
            "-L", "module-null-sink sink_name=bellwick_null rate=48000", "-L",
            "module-always-sink"},
        std::map<std::string, std::string>{{"HOME", (dir / "home").string()},
                                           {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
                                           {"PATH", "/usr/bin:/bin"}},
        dir / "pulse.log");
    setenv("PULSE_SERVER", ("unix:" + (dir / "native").string()).c_str(), 1);
    for (int i = 0; i < 300 && !fs::exists(dir / "native"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// Runs the hook tool as Claude Code does, its input on standard input; returns when it ends.
void runHook(const std::string& busAddress) {
    int input[2];
    if (::pipe(input) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    std::string hook = BELLWICK_HOOK_PATH;
    std::string claude = "claude", notification = "notification";
    char* argv[] = {hook.data(), claude.data(), notification.data(), nullptr};
    std::string bus = "DBUS_SESSION_BUS_ADDRESS=" + busAddress;
    char* envp[] = {bus.data(), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, hook.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    const std::string body =
        R"({"hook_event_name":"Notification","notification_type":"permission_prompt"})";
    [[maybe_unused]] auto n = ::write(input[1], body.data(), body.size());
    ::close(input[1]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ensureQtApplication();
    TempDir work;
    std::optional<ChildProcess> pulse;
    if (!std::getenv("PULSE_SERVER")) startPulse(pulse, work / "pulse");
    PrivateDesktop desktop;
    if (!desktop.ok()) {
        std::printf("cannot set up a session: %s\n", desktop.error().c_str());
        return 1;
    }
    WatcherObject watcher;
    desktop.bus().registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher);
    desktop.bus().registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));

    // A tone that is loud from its first milliseconds, played every time (single mode, no
    // cooldown): what is measured is the system, not the lead-in of a voice clip.
    TempDir home;
    const fs::path clip = home / "tone.wav";
    if (!makeTone(clip, 440, 0.4)) {
        std::printf("cannot make the test tone (ffmpeg)\n");
        return 1;
    }
    fs::create_directories(home / ".config/bellwick");
    std::ofstream(home / ".config/bellwick/defaults.json") << nlohmann::json{
        {"agentAnnouncementShown", true},
        {"claudeAgentEnabled", true},
        {"cooldownSeconds", 0.0},
        {"claudeNeedsYouSoundMode", "single"},
        {"claudeNeedsYouSoundPaths", {clip.string()}}}.dump();
    auto env = desktop.environment(home.path());
    env["PULSE_SERVER"] = std::getenv("PULSE_SERVER");
    ChildProcess app(desktop.command(BELLWICK_APP_PATH), env, desktop.dir() / "app.log");
    if (!runQtLoopUntil([&] { return watcher.registeredAt.has_value(); },
                        std::chrono::seconds(30))) {
        std::printf("bellwick did not come up\n");
        return 1;
    }
    MonitorRecorder recorder;
    if (!recorder.start()) {
        std::printf("cannot record bellwick_null.monitor\n");
        return 1;
    }
    std::printf("clip: %s\n", clip.c_str());
    runHook(desktop.busAddress());  // the first play decodes the clip; not counted
    runQtLoopFor(std::chrono::seconds(3));

    std::vector<double> latencies;
    for (int i = 0; i < runs; ++i) {
        const auto mark = recorder.mark();
        const auto started = Clock::now();
        runHook(desktop.busAddress());
        runQtLoopUntil([&] { return recorder.firstSoundAfter(mark).has_value(); },
                       std::chrono::seconds(3));
        if (auto heard = recorder.firstSoundAfter(mark)) latencies.push_back(ms(*heard - started));
        runQtLoopFor(std::chrono::seconds(3));  // the clip ends, silence again
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("hook started to first sample at the monitor (%zu of %d heard): ", latencies.size(),
                runs);
    for (double v : latencies) std::printf("%.1f ", v);
    if (!latencies.empty())
        std::printf("ms; median %.1f ms (goal <= 10 ms)\n", latencies[latencies.size() / 2]);
    else
        std::printf("\n");
    app.signal(SIGTERM);
    app.waitForExit(std::chrono::seconds(10));
    if (pulse) pulse->signal(SIGTERM);
    return 0;
}

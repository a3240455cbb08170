// Start-up time, memory and idle wake-ups of the real bellwick, in a session of its own
// (private bus, Xvfb, temp HOME, a fake panel, no network but its own loopback). Prints
// figures; asserts nothing.
//
//   bench_app_startup [idle-seconds=60] [runs=5]
//
// Goals: tray item registered within 300 ms of the start; at most 50 MB resident after every
// built-in sound has played once; at most 20 wake-ups a minute once idle.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "GuardedMain.h"
#include "Units.h"
#include "shell/PrivateDesktop.h"
#include "shell/WatcherObject.h"
#include "support/QtLoop.h"
#include "support/TempDir.h"

namespace {

using namespace bellwick::test;
using bellwick::bench::megabytes;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Figures {
    long rssKb = 0;
    long peakKb = 0;
    long anonKb = 0;
    long fileKb = 0;
    long shmemKb = 0;
    long pssKb = 0;  // shared pages counted by their share
};

Figures memoryOf(pid_t pid) {
    Figures f;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s >> key >> value;
        if (key == "VmRSS:") f.rssKb = value;
        if (key == "VmHWM:") f.peakKb = value;
        if (key == "RssAnon:") f.anonKb = value;
        if (key == "RssFile:") f.fileKb = value;
        if (key == "RssShmem:") f.shmemKb = value;
    }
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    while (std::getline(rollup, line)) {
        std::istringstream s(line);
        s >> key >> value;
        if (key == "Pss:") f.pssKb = value;
    }
    return f;
}

// Voluntary and involuntary context switches of every thread: each one is a wake-up.
long contextSwitches(pid_t pid) {
    long total = 0;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (auto& task : fs::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

std::vector<std::string> builtInSounds() {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path root = fs::path(BELLWICK_SHARE_DIR) / "Sounds";
    for (auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file()) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

void writeDefaults(const fs::path& home, const nlohmann::json& values) {
    fs::create_directories(home / ".config/bellwick");
    std::ofstream(home / ".config/bellwick/defaults.json") << values.dump();
}

}  // namespace

static int runBenchmark(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ensureQtApplication();
    PrivateDesktop desktop;
    if (!desktop.ok()) {
        std::printf("cannot set up a session: %s\n", desktop.error().c_str());
        return 1;
    }
    WatcherObject watcher;
    watcher.serveOn(desktop.bus());

    std::printf("bellwick: %s\nsession: %s\n", BELLWICK_APP_PATH, desktop.dir().path().c_str());
    std::vector<double> startMs;
    for (int run = 0; run < runs; ++run) {
        TempDir home;
        writeDefaults(home.path(), {{"agentAnnouncementShown", true}});
        watcher.registeredAt.reset();
        const auto started = Clock::now();
        ChildProcess app(desktop.command(BELLWICK_APP_PATH), desktop.environment(home.path()),
                         desktop.dir() / "app.log");
        runQtLoopUntil([&] { return watcher.registeredAt.has_value(); }, std::chrono::seconds(30));
        if (watcher.registeredAt)
            startMs.push_back(
                std::chrono::duration<double, std::milli>(*watcher.registeredAt - started).count());
        app.signal(SIGTERM);
        app.waitForExit(std::chrono::seconds(10));
    }
    std::sort(startMs.begin(), startMs.end());
    std::printf("start to tray item registered (%zu runs): ", startMs.size());
    for (double ms : startMs) std::printf("%.1f ", ms);
    if (!startMs.empty())
        std::printf("ms; median %.1f ms (goal <= 300 ms)\n", startMs[startMs.size() / 2]);
    else
        std::printf("never registered\n");

    // Every built-in sound once: the Claude needs-you trigger shuffles through all of them
    // with no cooldown, each hook notification playing the next unplayed one it draws.
    const auto sounds = builtInSounds();
    TempDir home;
    writeDefaults(home.path(), {{"agentAnnouncementShown", true},
                                {"claudeAgentEnabled", true},
                                {"cooldownSeconds", 0.0},
                                {"claudeNeedsYouSoundMode", "shuffle"},
                                {"claudeNeedsYouSoundPaths", sounds}});
    watcher.registeredAt.reset();
    auto env = desktop.environment(home.path());
    if (const char* pulse = std::getenv("PULSE_SERVER")) env["PULSE_SERVER"] = pulse;
    ChildProcess app(desktop.command(BELLWICK_APP_PATH), env, desktop.dir() / "app.log");
    runQtLoopUntil([&] { return watcher.registeredAt.has_value(); }, std::chrono::seconds(30));
    runQtLoopFor(std::chrono::milliseconds(500));
    const Figures atStart = memoryOf(app.pid());
    // Draws with replacement: after 1.5·n·ln n draws each of n sounds is left out with a
    // chance of about n^-1.5.
    const std::size_t draws = std::size_t(
        1.5 * double(sounds.size()) * std::log(double(std::max<std::size_t>(sounds.size(), 2))));
    for (std::size_t i = 0; i < draws; ++i) {
        desktop.bus().send(QDBusMessage::createSignal(QStringLiteral("/com/bellwick/agent"),
                                                      QStringLiteral("com.bellwick.agent.claude"),
                                                      QStringLiteral("needs_you")));
        runQtLoopFor(std::chrono::milliseconds(15));
    }
    runQtLoopFor(std::chrono::seconds(2));
    const Figures afterSounds = memoryOf(app.pid());
    std::printf("built-in sounds: %zu, hook notifications sent: %zu, audio server: %s\n",
                sounds.size(), draws, std::getenv("PULSE_SERVER") ? "yes" : "none (fails quietly)");
    std::printf(
        "resident after start: %.1f MB; after the sounds: %.1f MB, peak %.1f MB (goal <= 50 MB)\n",
        megabytes(atStart.rssKb), megabytes(afterSounds.rssKb), megabytes(afterSounds.peakKb));
    for (const auto& [label, f] :
         {std::pair{"at start", atStart}, std::pair{"after the sounds", afterSounds}})
        std::printf(
            "  %s: anonymous %.1f MB, file-backed %.1f MB, shared memory %.1f MB; "
            "proportional %.1f MB\n",
            label, megabytes(f.anonKb), megabytes(f.fileKb), megabytes(f.shmemKb),
            megabytes(f.pssKb));

    runQtLoopFor(std::chrono::seconds(3));  // let the last sound end
    const long before = contextSwitches(app.pid());
    runQtLoopFor(std::chrono::seconds(idleSeconds));
    const long after = contextSwitches(app.pid());
    std::printf("idle wake-ups: %ld in %d s = %.1f a minute (goal <= 20)\n", after - before,
                idleSeconds, double(after - before) * 60.0 / std::max(idleSeconds, 1));
    app.signal(SIGTERM);
    app.waitForExit(std::chrono::seconds(10));
    return 0;
}

int main(int argc, char** argv) { return bellwick::bench::guardedMain(argc, argv, runBenchmark); }

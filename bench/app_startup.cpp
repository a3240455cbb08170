// Start-up time, memory and idle wake-ups of the real bellwick, in a session of its own
// (private bus, Xvfb, temp HOME, a fake panel, no network but its own loopback), with an audio
// server running: the suite's (PULSE_SERVER) or a private PulseAudio. Prints figures and a
// verdict for each goal; asserts nothing.
//
//   bench_app_startup [idle-seconds=300] [runs=5]
//
// Start and memory come from rounds that start a library of one custom sound and one of a
// thousand in turn, every trigger shuffling over all of them. The idle figure wants at least
// five minutes: a shorter argument gives a quicker, rougher one.
//
// Goals: tray item registered within 300 ms of the start, and a thousand sounds at most 1.2x
// the one sound's time; a thousand sounds at most 5 MB more unique memory; at most 50 MB
// resident after every built-in sound has played once; at most 0.3 idle wake-ups a second.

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

#include "BenchProcesses.h"
#include "GuardedMain.h"
#include "LibraryHome.h"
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

constexpr std::size_t kLargeLibrary = 1000;

struct Figures {
    long rssKb = 0;
    long peakKb = 0;
    long anonKb = 0;
    long fileKb = 0;
    long shmemKb = 0;
    long pssKb = 0;     // shared pages counted by their share
    long uniqueKb = 0;  // pages no other process maps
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
        if (key == "Private_Clean:" || key == "Private_Dirty:") f.uniqueKb += value;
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

std::vector<fs::path> builtInSounds() {
    std::vector<fs::path> out;
    std::error_code ec;
    const fs::path root = fs::path(BELLWICK_SHARE_DIR) / "Sounds";
    for (auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void writeDefaults(const fs::path& home, const nlohmann::json& values) {
    fs::create_directories(home / ".config/bellwick");
    std::ofstream(home / ".config/bellwick/defaults.json") << values.dump();
}

double median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

// A library of custom sounds whose every trigger shuffles over all of them. A first start,
// not measured, leaves the defaults as the app keeps them from then on (migrated, login item
// registered), so the rounds time the start a user meets every day.
struct Library {
    const char* name;
    TempDir home;
    nlohmann::json defaults;
    std::vector<double> startMs;
    std::vector<double> uniqueMb;

    Library(const char* label, std::size_t sounds, const std::vector<fs::path>& from)
        : name(label) {
        defaults = bellwick::bench::everyTriggerShuffling(
            bellwick::bench::customSounds(home.path(), sounds, from));
        defaults["agentAnnouncementShown"] = true;
        writeDefaults(home.path(), defaults);
    }
};

// /proc/stat as it is now, for a program that must see an idle machine.
fs::path frozenProcStat(const fs::path& dir) {
    std::ifstream in("/proc/stat");
    std::stringstream text;
    text << in.rdbuf();
    auto file = dir / "frozen-stat";
    std::ofstream(file) << text.str();
    return file;
}

// The session's command for the program, in a mount namespace of its own as well, where
// /proc/stat is the frozen copy: the CPU monitor then samples an idle machine whatever else
// runs on this one, as on an idle desktop.
std::vector<std::string> withFrozenProcStat(const PrivateDesktop& desktop, const fs::path& frozen,
                                            const fs::path& program) {
    auto argv = desktop.command("/bin/sh");
    argv.insert(argv.begin() + 1, "--mount");
    for (const auto& arg :
         {std::string("-c"), std::string(R"(mount --bind "$0" /proc/stat && exec "$@")"),
          frozen.string(), program.string()})
        argv.push_back(arg);
    return argv;
}

}  // namespace

static int runBenchmark(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ensureQtApplication();
    PrivateDesktop desktop;
    if (!desktop.ok()) {
        std::printf("cannot set up a session: %s\n", desktop.error().c_str());
        return 1;
    }
    WatcherObject watcher;
    watcher.serveOn(desktop.bus());

    // The suite's audio server when there is one, a private one otherwise: a real server
    // holds the app's connection, its streams and the clips it prepares.
    bellwick::bench::Daemon ownPulse;
    std::string pulse = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
    if (pulse.empty()) {
        ownPulse = bellwick::bench::startPulseAudio(desktop.dir() / "pulse");
        pulse = ownPulse.address;
    }
    if (pulse.empty()) {
        std::printf("cannot start an audio server\n");
        return 1;
    }
    std::printf("bellwick: %s\nsession: %s\naudio server: %s%s\n", BELLWICK_APP_PATH,
                desktop.dir().path().c_str(), pulse.c_str(),
                ownPulse.pid > 0 ? " (started here)" : "");

    const auto sounds = builtInSounds();
    if (sounds.empty()) {
        std::printf("no built-in sounds in %s\n", BELLWICK_SHARE_DIR);
        return 1;
    }
    Library one("1 custom sound", 1, sounds);
    Library thousand("1,000 custom sounds", kLargeLibrary, sounds);
    std::printf(
        "every trigger in shuffle; each round starts both libraries in turn, %d rounds after one "
        "first start; unique memory 6 s after the tray item, once the sounds due next are "
        "prepared\n",
        runs);
    for (int run = -1; run < runs; ++run) {
        for (Library* library : {&one, &thousand}) {
            auto env = desktop.environment(library->home.path());
            env["PULSE_SERVER"] = pulse;
            watcher.registeredAt.reset();
            const auto started = Clock::now();
            ChildProcess app(desktop.command(BELLWICK_APP_PATH), env, desktop.dir() / "app.log");
            runQtLoopUntil([&] { return watcher.registeredAt.has_value(); },
                           std::chrono::seconds(30));
            if (watcher.registeredAt && run >= 0) {
                library->startMs.push_back(
                    std::chrono::duration<double, std::milli>(*watcher.registeredAt - started)
                        .count());
                runQtLoopFor(std::chrono::seconds(6));
                library->uniqueMb.push_back(megabytes(memoryOf(app.pid()).uniqueKb));
            }
            app.signal(SIGTERM);
            app.waitForExit(std::chrono::seconds(10));
        }
    }
    for (Library* library : {&one, &thousand}) {
        std::printf("  %-20s start to tray item (ms):", library->name);
        for (double ms : library->startMs) std::printf(" %.1f", ms);
        std::printf("; median %.1f\n", median(library->startMs));
        std::printf("  %-20s unique memory (MB):", library->name);
        for (double mb : library->uniqueMb) std::printf(" %.1f", mb);
        std::printf("; median %.1f\n", median(library->uniqueMb));
    }
    const double startOne = median(one.startMs), startMany = median(thousand.startMs);
    const double memoryMore = median(thousand.uniqueMb) - median(one.uniqueMb);
    std::printf("verdict: start to tray item %.1f ms, goal <= 300 ms: %s\n", startOne,
                verdict(startOne <= 300));
    std::printf("verdict: start with 1,000 sounds %.2fx the 1-sound start, goal <= 1.2x: %s\n",
                startMany / startOne, verdict(startMany <= 1.2 * startOne));
    std::printf("verdict: unique memory with 1,000 sounds %+.1f MB, goal <= +5 MB: %s\n",
                memoryMore, verdict(memoryMore <= 5.0));

    // Every built-in sound once: the Claude needs-you trigger shuffles through all of them
    // with no cooldown, each hook notification playing the next unplayed one it draws. Then
    // the same app idles.
    std::vector<std::string> paths;
    paths.reserve(sounds.size());
    for (const auto& sound : sounds) paths.push_back(sound.string());
    TempDir home;
    writeDefaults(home.path(), {{"agentAnnouncementShown", true},
                                {"claudeAgentEnabled", true},
                                {"cooldownSeconds", 0.0},
                                {"claudeNeedsYouSoundMode", "shuffle"},
                                {"claudeNeedsYouSoundPaths", paths}});
    watcher.registeredAt.reset();
    auto env = desktop.environment(home.path());
    env["PULSE_SERVER"] = pulse;
    ChildProcess app(
        withFrozenProcStat(desktop, frozenProcStat(desktop.dir().path()), BELLWICK_APP_PATH), env,
        desktop.dir() / "app.log");
    runQtLoopUntil([&] { return watcher.registeredAt.has_value(); }, std::chrono::seconds(30));
    if (!watcher.registeredAt) {
        std::printf("bellwick with a frozen /proc/stat never registered; see %s\n",
                    (desktop.dir() / "app.log").c_str());
        return 1;
    }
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
    std::printf("built-in sounds: %zu, hook notifications sent: %zu\n", sounds.size(), draws);
    std::printf("resident after start: %.1f MB; after the sounds: %.1f MB, peak %.1f MB\n",
                megabytes(atStart.rssKb), megabytes(afterSounds.rssKb),
                megabytes(afterSounds.peakKb));
    for (const auto& [label, f] :
         {std::pair{"at start", atStart}, std::pair{"after the sounds", afterSounds}})
        std::printf(
            "  %s: anonymous %.1f MB, file-backed %.1f MB, shared memory %.1f MB; "
            "proportional %.1f MB, unique %.1f MB\n",
            label, megabytes(f.anonKb), megabytes(f.fileKb), megabytes(f.shmemKb),
            megabytes(f.pssKb), megabytes(f.uniqueKb));
    std::printf("verdict: resident after every built-in sound %.1f MB, goal <= 50 MB: %s\n",
                megabytes(afterSounds.rssKb), verdict(afterSounds.rssKb <= 50L * 1024));

    // Past the last sound and the decode helper's idle time, so the figure is the app alone.
    runQtLoopFor(std::chrono::seconds(15));
    const long before = contextSwitches(app.pid());
    runQtLoopFor(std::chrono::seconds(idleSeconds));
    const long after = contextSwitches(app.pid());
    const double perSecond = double(after - before) / idleSeconds;
    std::printf("idle wake-ups, /proc/stat frozen: %ld in %d s = %.2f a second (%.1f a minute)\n",
                after - before, idleSeconds, perSecond, perSecond * 60);
    std::printf("verdict: idle wake-ups %.2f/s over %d s, goal <= 0.3/s%s: %s\n", perSecond,
                idleSeconds, idleSeconds < 300 ? " (under 5 minutes: rough)" : "",
                verdict(perSecond <= 0.3));
    app.signal(SIGTERM);
    app.waitForExit(std::chrono::seconds(10));
    bellwick::bench::stopProcess(ownPulse.pid);
    return 0;
}

int main(int argc, char** argv) { return bellwick::bench::guardedMain(argc, argv, runBenchmark); }

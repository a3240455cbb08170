// From an agent's hook to a sound: the time from starting `bellwick-hook claude notification`
// (with a permission prompt on its stdin) to the first non-silent sample of the running
// bellwick's sound at the null sink's monitor. Prints figures; asserts nothing.
//
//   bench_app_hook_to_sound [runs=30]
//
// Uses the bus and audio server in DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER when both are set,
// private ones otherwise. Goal: median <= 10 ms, of which the hook's own run is 2-4 ms.

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "BenchProcesses.h"
#include "platform/linux/audio/FfmpegDecoder.h"
#include "settings/BuiltInCatalogue.h"
#include "support/MonitorRecorder.h"
#include "support/ToneFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace bellwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 5;
constexpr int kLevel = 200;  // of 32767: what counts as sound at the monitor
const std::string kPermissionPrompt =
    R"({"session_id":"9a1c","transcript_path":"/home/u/.claude/projects/p/9a1c.jsonl",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Notification",)"
    R"("message":"Claude needs your permission to use Bash","notification_type":"permission_prompt"})";

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void report(const char* what, const std::vector<double>& v) {
    if (v.empty()) {
        std::printf("  %-40s no samples\n", what);
        return;
    }
    std::printf("  %-40s median %7.2f ms  p90 %7.2f  min %7.2f  max %7.2f  (n=%zu)\n", what,
                percentile(v, 0.5), percentile(v, 0.9), percentile(v, 0.0), percentile(v, 1.0),
                v.size());
}

bool nameHasOwner(const std::string& address, const char* name) {
    sd_bus* bus = nullptr;
    int has = 0;
    if (sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address.c_str()) >= 0 &&
        sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0) {
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s",
                               name) >= 0)
            sd_bus_message_read(reply, "b", &has);
        sd_bus_message_unref(reply);
    }
    sd_bus_flush_close_unref(bus);
    return has > 0;
}

// True once nothing above the level has arrived for `quiet`.
bool waitForSilence(test::MonitorRecorder& recorder, std::chrono::milliseconds quiet,
                    std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        const auto mark = recorder.mark();
        std::this_thread::sleep_for(quiet);
        if (!recorder.firstSoundAfter(mark, kLevel)) return true;
    }
    return false;
}

struct Run {
    std::optional<double> heardMs;  // hook started to first sound
    std::optional<double> hookMs;   // hook started to hook ended
    int hookStatus = -1;
};

Run hookToSound(test::MonitorRecorder& recorder, const bench::Environment& hookEnv,
                const fs::path& log) {
    Run run;
    const auto mark = recorder.mark();
    const auto started = Clock::now();
    const pid_t hook = bench::spawnProcess({BELLWICK_HOOK_PATH, "claude", "notification"}, hookEnv,
                                           log, &kPermissionPrompt);
    if (hook <= 0) return run;
    const auto deadline = started + 3s;
    bool ended = false;
    while (Clock::now() < deadline && (!ended || !run.heardMs)) {
        if (!ended) {
            int status = 0;
            if (waitpid(hook, &status, WNOHANG) == hook) {
                ended = true;
                run.hookMs = ms(Clock::now() - started);
                run.hookStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        if (!run.heardMs)
            if (auto heard = recorder.firstSoundAfter(mark, kLevel))
                run.heardMs = ms(*heard - started);
        std::this_thread::sleep_for(100us);
    }
    if (!ended) bench::stopProcess(hook, 1s);
    return run;
}

struct Series {
    const char* label;
    nlohmann::json settings;          // over the common ones
    std::chrono::milliseconds quiet;  // silence that means the last sound has ended
};

// A line of /proc/<pid>/status such as "VmRSS:", in MB; most of VmRSS is shared libraries
// (RssFile), what the process itself holds is RssAnon.
double statusMb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}

// Hook started to first sound, one figure per run heard.
std::vector<double> runSeries(const Series& series, const fs::path& dir,
                              const std::string& busAddress, const std::string& pulseServer,
                              test::MonitorRecorder& recorder, int runs) {
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config/bellwick");
    // Only the Claude agent: no other monitor may play, and none may probe the network.
    nlohmann::json defaults = {{"claudeAgentEnabled", true}, {"agentAnnouncementShown", true},
                               {"cooldownSeconds", 0.0},     {"globalVolume", 1.0},
                               {"batteryEnabled", false},    {"cpuEnabled", false},
                               {"wifiEnabled", false},       {"usbEnabled", false},
                               {"codexAgentEnabled", false}};
    defaults.update(series.settings);
    std::ofstream(home / ".config/bellwick/defaults.json") << defaults.dump(2);

    const auto appEnv = bench::appEnvironment(home, busAddress, pulseServer);
    const auto hookEnv = bench::hookEnvironment(home, busAddress);

    std::printf("%s\n", series.label);
    const auto launched = Clock::now();
    const pid_t app = bench::spawnProcess({BELLWICK_APP_PATH}, appEnv, dir / "app.log");
    if (app <= 0) {
        std::printf("  cannot start %s\n", BELLWICK_APP_PATH);
        return {};
    }
    std::optional<double> named;
    while (Clock::now() - launched < 20s && !named) {
        if (bench::waitForExit(app, 0ms)) break;
        if (nameHasOwner(busAddress, "com.bellwick.Bellwick"))
            named = ms(Clock::now() - launched);
        else
            std::this_thread::sleep_for(2ms);
    }
    if (!named) {
        std::printf("  bellwick did not come up; see %s\n", (dir / "app.log").c_str());
        bench::stopProcess(app);
        return {};
    }
    // The launch sequence (monitors, hook sync) runs just after the name is taken.
    std::this_thread::sleep_for(300ms);

    std::optional<double> first;
    for (int attempt = 0; attempt < 10 && !first; ++attempt) {
        waitForSilence(recorder, series.quiet, 10s);
        first = hookToSound(recorder, hookEnv, dir / "hook.log").heardMs;
    }
    if (!first) {
        std::printf("  no sound from 10 hook runs; see %s\n", (dir / "app.log").c_str());
        bench::stopProcess(app);
        return {};
    }
    for (int i = 0; i < kWarmUp; ++i) {
        waitForSilence(recorder, series.quiet, 10s);
        hookToSound(recorder, hookEnv, dir / "hook.log");
    }

    std::vector<double> heard, hook;
    int missed = 0, failedHooks = 0;
    for (int i = 0; i < runs; ++i) {
        waitForSilence(recorder, series.quiet, 10s);
        const Run run = hookToSound(recorder, hookEnv, dir / "hook.log");
        if (run.heardMs)
            heard.push_back(*run.heardMs);
        else
            ++missed;
        if (run.hookMs && run.hookStatus == 0)
            hook.push_back(*run.hookMs);
        else
            ++failedHooks;
    }
    std::printf("  bus name taken %.1f ms after the start; first sound after launch %.2f ms\n",
                *named, *first);
    report("hook started to first sound", heard);
    report("hook started to hook ended", hook);
    std::printf("  runs without sound: %d; hook runs failed: %d\n", missed, failedHooks);
    std::printf("  bellwick resident now %.1f MB (anonymous %.1f, files %.1f), peak %.1f MB\n",
                statusMb(app, "VmRSS:"), statusMb(app, "RssAnon:"), statusMb(app, "RssFile:"),
                statusMb(app, "VmHWM:"));
    const auto status = bench::stopProcess(app);
    std::printf("  bellwick exit status after SIGTERM: %d\n", status.value_or(-1));
    return heard;
}

// How long each built-in clip of the trigger is silent before it reaches the level.
std::vector<double> leadingSilence() {
    std::vector<double> lead;
    for (const auto& path :
         defaultSoundPaths(Resources{fs::path(BELLWICK_SHARE_DIR)}, "claude_needs_you")) {
        auto clip = decodeAudioFile(path);
        if (!clip) continue;
        const auto& s = clip->samples;
        auto loud =
            std::find_if(s.begin(), s.end(), [](std::int16_t v) { return std::abs(v) > kLevel; });
        lead.push_back(static_cast<double>(loud - s.begin()) / AudioClip::channels * 1000.0 /
                       AudioClip::rate);
    }
    return lead;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    signal(SIGPIPE, SIG_IGN);
    const fs::path work = bench::temporaryFolder("bellwick-bench-e2e");
    if (work.empty()) return 1;

    auto services = bench::sessionServices(work);
    if (!services.usable()) return 1;
    const std::string& busAddress = services.busAddress;
    const std::string& pulseServer = services.pulseServer;

    const fs::path tone = work / "tone/home/.local/share/Bellwick/CustomSounds/Tone.wav";
    if (!test::makeTone(tone, 880, 0.3)) {
        std::fprintf(stderr, "ffmpeg cannot make the tone\n");
        return 1;
    }
    test::MonitorRecorder recorder("bellwick_null.monitor", 0.002);
    if (!recorder.start()) {
        std::fprintf(stderr, "cannot record bellwick_null.monitor on %s\n", pulseServer.c_str());
        return 1;
    }

    // A fresh server's first stream is slow to start whoever plays it: not ours to measure.
    const pid_t primer = bench::spawnProcess(
        {"paplay", tone.string()}, {{"PULSE_SERVER", pulseServer}, {"PATH", "/usr/bin:/bin"}},
        work / "paplay.log");
    if (primer > 0) bench::waitForExit(primer, 10s);
    waitForSilence(recorder, 250ms, 10s);

    std::printf("hook to sound: %d runs per series after %d warm-up, each from silence\n", runs,
                kWarmUp);
    std::printf("bus %s%s, audio %s%s\n", busAddress.c_str(),
                services.bus.pid > 0 ? " (private)" : "", pulseServer.c_str(),
                services.pulse.pid > 0 ? " (private)" : "");
    const Series series[] = {
        {"a 0.3 s tone from the custom sounds (sound from its first sample):",
         {{"claudeNeedsYouSoundMode", "shuffle"}, {"claudeNeedsYouSoundPaths", {tone.string()}}},
         250ms},
        {"the built-in \"Agent Needs You\" clips (the shipped defaults):", nlohmann::json::object(),
         1200ms},
    };
    const auto toneHeard =
        runSeries(series[0], work / "tone", busAddress, pulseServer, recorder, runs);
    const auto builtInHeard =
        runSeries(series[1], work / "builtin", busAddress, pulseServer, recorder, runs);
    const auto lead = leadingSilence();
    report("leading silence inside the clips", lead);
    std::printf("summary\n");
    if (!toneHeard.empty())
        std::printf("  tone: hook to first sound median %.2f ms, p90 %.2f ms\n",
                    percentile(toneHeard, 0.5), percentile(toneHeard, 0.9));
    if (!builtInHeard.empty() && !lead.empty())
        std::printf("  built-ins: median %.2f ms, less their median leading silence %.2f ms\n",
                    percentile(builtInHeard, 0.5),
                    percentile(builtInHeard, 0.5) - percentile(lead, 0.5));
    std::printf("  goal: median <= 10 ms from the hook's start to the sound\n");

    services.stop();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}

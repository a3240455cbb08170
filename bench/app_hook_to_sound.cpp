// From an agent's hook to a sound: the time from starting `bellwick-hook claude notification`
// (with a permission prompt on its stdin) to the first non-silent sample of the running
// bellwick's sound (the shipped "Agent Needs You" clips) at a null sink, on a private PulseAudio
// and a private PipeWire (pipewire-pulse), back to back and after 15 s and 60 s of quiet, with
// paplay of the same clips (and pw-play --latency 128 on PipeWire) measured alike beside it.
// Also what an idle bellwick costs the server in wake-ups, and its memory. Prints figures;
// asserts nothing.
//
//   bench_app_hook_to_sound [runs=20] [quiet-runs=3] [pulseaudio|pipewire]
//
// quiet-runs is per quiet row and tool: each costs its quiet spell (0 leaves those rows out).
// Both servers unless one is named. Goals: after 60 s of quiet
// at most 10 ms median on PulseAudio; on pipewire-pulse no slower than pw-play --latency 128.

#include <systemd/sd-bus.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "BenchProcesses.h"
#include "GuardedMain.h"
#include "platform/linux/audio/FfmpegDecoder.h"
#include "platform/linux/files/PosixFiles.h"
#include "settings/BuiltInCatalogue.h"
#include "support/MonitorRecorder.h"
#include "support/ToneFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace bellwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 3;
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
        static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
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

// Started and measured the same way whatever plays: the hook (bellwick then plays), paplay or
// pw-play. Start to first sound at the sink, none when nothing was heard within 3 s.
std::optional<double> startToSound(test::MonitorRecorder& recorder,
                                   const std::vector<std::string>& argv,
                                   const bench::Environment& env, const fs::path& log,
                                   const std::string* input = nullptr) {
    const auto mark = recorder.mark();
    const auto started = Clock::now();
    const pid_t child = bench::spawnProcess(argv, env, log, input);
    if (child <= 0) return std::nullopt;
    std::optional<double> heard;
    while (Clock::now() - started < 3s && !heard) {
        if (recorder.firstSoundAfter(mark, kLevel)) {
            // The estimate to the sample needs the fragments that follow.
            std::this_thread::sleep_for(400ms);
            if (auto at = recorder.soundTimeAfter(mark, kLevel)) heard = ms(*at - started);
            break;
        }
        std::this_thread::sleep_for(200us);
    }
    if (!bench::waitForExit(child, 5s)) bench::stopProcess(child, 1s);
    return heard;
}

// A line of /proc/<pid>/status such as "VmRSS:", in MB; most of VmRSS is shared libraries
// (RssFile), what the process itself holds is RssAnon.
double statusMb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}

std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> out;
    DIR* proc = opendir("/proc");
    if (!proc) return out;
    while (auto* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat;
        std::getline(in, stat);
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            out.push_back(pid);
    }
    closedir(proc);
    return out;
}

// Context switches of every thread of the processes: how often they woke.
long wakeUps(const std::vector<pid_t>& pids) {
    long total = 0;
    for (pid_t pid : pids) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR* dir = opendir(tasks.c_str());
        if (!dir) continue;
        while (auto* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream in(tasks + "/" + entry->d_name + "/status");
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    total += std::atol(line.c_str() + line.find(':') + 1);
        }
        closedir(dir);
    }
    return total;
}

double wakeUpsPerSecond(const std::vector<pid_t>& pids, std::chrono::seconds over) {
    const long before = wakeUps(pids);
    std::this_thread::sleep_for(over);
    return static_cast<double>(wakeUps(pids) - before) / static_cast<double>(over.count());
}

struct Server {
    const char* name = "";
    bench::Daemon daemon;               // pulseaudio, or the shell that runs PipeWire's three
    std::vector<pid_t> processes;       // whose wake-ups count
    std::optional<fs::path> pwRuntime;  // PipeWire's XDG_RUNTIME_DIR, for pw-play
};

Server startPulse(const fs::path& dir) {
    Server server;
    server.name = "PulseAudio";
    server.daemon = bench::startPulseAudio(dir);
    if (server.daemon.pid > 0) server.processes = {server.daemon.pid};
    return server;
}

// The suite's own start_pipewire, in a shell that ends the three on SIGTERM.
Server startPipeWire(const fs::path& dir) {
    Server server;
    server.name = "pipewire-pulse";
    fs::create_directories(dir);
    const std::string script =
        R"(source "$0"; pids=(); start_pipewire "$1"; trap 'kill ${pids[*]}; exit 0' TERM; )"
        R"(echo "$BELLWICK_TEST_PIPEWIRE_PULSE_SERVER" > "$1/address"; wait)";
    server.daemon.pid = bench::spawnProcess(
        {"/bin/bash", "-c", script, std::string(BELLWICK_SOURCE_DIR) + "/scripts/test-services.sh",
         dir.string()},
        {{"PATH", "/usr/bin:/bin"}}, dir / "start.log");
    for (int i = 0; i < 200 && server.daemon.address.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        std::ifstream in(dir / "address");
        std::getline(in, server.daemon.address);
    }
    for (pid_t child : childrenOf(server.daemon.pid)) {
        std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == "pipewire" || name == "pipewire-pulse" || name == "wireplumber")
            server.processes.push_back(child);
    }
    server.pwRuntime = dir / "pipewire/runtime";
    return server;
}

struct Figures {
    std::vector<double> bellwick, paplay, pwplay;
};

void printRow(const char* server, const char* row, const Figures& f, bool withPwPlay) {
    auto cell = [](const std::vector<double>& v) {
        char text[64];
        if (v.empty())
            std::snprintf(text, sizeof text, "%-22s", "no samples");
        else
            std::snprintf(text, sizeof text, "%6.1f / %6.1f (n=%zu)", percentile(v, 0.5),
                          percentile(v, 0.9), v.size());
        return std::string(text);
    };
    std::printf("  %-15s %-18s %-24s %-24s %s\n", server, row, cell(f.bellwick).c_str(),
                cell(f.paplay).c_str(), withPwPlay ? cell(f.pwplay).c_str() : "-");
}

struct Options {
    int runs = 20;
    int quietRuns = 3;
    std::string only;  // one server, or empty for both
};

// Everything for one server: a bellwick of its own on the given bus, the rows, idle cost.
void benchServer(Server& server, const fs::path& dir, const std::string& busAddress,
                 const Options& options, const std::vector<std::string>& clips,
                 std::vector<std::string>& table) {
    const std::string& pulse = server.daemon.address;
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config/bellwick");
    // Only the Claude agent: no other monitor may play, and none may probe the network.
    const nlohmann::json defaults = {{"claudeAgentEnabled", true}, {"agentAnnouncementShown", true},
                                     {"cooldownSeconds", 0.0},     {"globalVolume", 1.0},
                                     {"batteryEnabled", false},    {"cpuEnabled", false},
                                     {"wifiEnabled", false},       {"usbEnabled", false},
                                     {"codexAgentEnabled", false}};
    std::ofstream(home / ".config/bellwick/defaults.json") << defaults.dump(2);
    const auto appEnv = bench::appEnvironment(home, busAddress, pulse);
    const auto hookEnv = bench::hookEnvironment(home, busAddress);
    const bench::Environment paEnv = {{"PULSE_SERVER", pulse}, {"PATH", "/usr/bin:/bin"}};
    bench::Environment pwEnv = {{"PATH", "/usr/bin:/bin"}};
    if (server.pwRuntime) pwEnv["XDG_RUNTIME_DIR"] = server.pwRuntime->string();

    std::printf("%s at %s\n", server.name, pulse.c_str());
    const double serverAlone = wakeUpsPerSecond(server.processes, 10s);
    const pid_t app = bench::spawnProcess({BELLWICK_APP_PATH}, appEnv, dir / "app.log");
    const auto launched = Clock::now();
    bool named = false;
    while (app > 0 && Clock::now() - launched < 20s && !named) {
        if (bench::waitForExit(app, 0ms)) break;
        named = nameHasOwner(busAddress, "com.bellwick.Bellwick");
        if (!named) std::this_thread::sleep_for(2ms);
    }
    if (!named) {
        std::printf("  bellwick did not come up; see %s\n", (dir / "app.log").c_str());
        if (app > 0) bench::stopProcess(app);
        return;
    }
    // Past the launch and the sounds prepared ahead; the helper has gone again.
    std::this_thread::sleep_for(12s);
    const double withBellwick = wakeUpsPerSecond(server.processes, 10s);

    // On PipeWire the recorder's fragment sets the graph's quantum for every stream: it asks
    // for no less than the default one there. PulseAudio records in 2 ms fragments, as before.
    auto recorder = std::make_unique<test::MonitorRecorder>(
        "bellwick_null.monitor", server.pwRuntime ? 1024.0 / 48000 : 0.002);
    setenv("PULSE_SERVER", pulse.c_str(), 1);
    if (!recorder->start()) {
        std::printf("  cannot record bellwick_null.monitor\n");
        bench::stopProcess(app);
        return;
    }
    std::size_t clip = 0;
    auto hook = [&] {
        return startToSound(*recorder, {BELLWICK_HOOK_PATH, "claude", "notification"}, hookEnv,
                            dir / "hook.log", &kPermissionPrompt);
    };
    auto paplay = [&] {
        return startToSound(*recorder, {"paplay", clips[clip++ % clips.size()]}, paEnv,
                            dir / "paplay.log");
    };
    auto pwplay = [&] {
        return startToSound(*recorder,
                            {"pw-play", "--latency", "128", clips[clip++ % clips.size()]}, pwEnv,
                            dir / "pwplay.log");
    };
    auto add = [](std::vector<double>& to, std::optional<double> value) {
        if (value) to.push_back(*value);
    };
    for (int i = 0; i < kWarmUp; ++i) {
        waitForSilence(*recorder, 1200ms, 10s);
        hook();
    }
    auto row = [&](const char* label, int runs, std::chrono::milliseconds quiet) {
        Figures f;
        for (int i = 0; i < runs; ++i) {
            waitForSilence(*recorder, quiet, quiet + 10s);
            add(f.bellwick, hook());
            waitForSilence(*recorder, quiet, quiet + 10s);
            add(f.paplay, paplay());
            if (server.pwRuntime) {
                waitForSilence(*recorder, quiet, quiet + 10s);
                add(f.pwplay, pwplay());
            }
        }
        printRow(server.name, label, f, server.pwRuntime.has_value());
        char line[256];
        std::snprintf(line, sizeof line, "%s|%s|%.1f|%.1f|%.1f|%.1f|%.1f|%.1f", server.name, label,
                      percentile(f.bellwick, 0.5), percentile(f.bellwick, 0.9),
                      percentile(f.paplay, 0.5), percentile(f.paplay, 0.9),
                      percentile(f.pwplay, 0.5), percentile(f.pwplay, 0.9));
        table.push_back(line);
    };
    std::printf("  %-15s %-18s %-24s %-24s %s\n", "server", "start to sound", "bellwick ms med/p90",
                "paplay med/p90", "pw-play --latency 128");
    row("back to back", options.runs, 1200ms);
    if (options.quietRuns > 0) {
        row("after 15 s quiet", options.quietRuns, 15000ms);
        row("after 60 s quiet", options.quietRuns, 60000ms);
    }

    const int helpers = static_cast<int>(childrenOf(app).size());
    std::printf(
        "  bellwick resident %.1f MB (anonymous %.1f, files %.1f), peak %.1f MB; "
        "decode helpers alive: %d\n",
        statusMb(app, "VmRSS:"), statusMb(app, "RssAnon:"), statusMb(app, "RssFile:"),
        statusMb(app, "VmHWM:"), helpers);
    std::printf("  server wake-ups per second, idle: %.1f alone, %.1f with bellwick running\n",
                serverAlone, withBellwick);
    recorder.reset();
    const auto status = bench::stopProcess(app);
    std::printf("  bellwick exit status after SIGTERM: %d\n", status.value_or(-1));
}

// How long each built-in clip of the trigger is silent before it reaches the level.
std::vector<double> leadingSilence() {
    std::vector<double> lead;
    for (const auto& path : defaultSoundPaths(PosixFiles(), Resources{fs::path(BELLWICK_SHARE_DIR)},
                                              "claude_needs_you")) {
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

static int runBenchmark(int argc, char** argv) {
    Options options;
    if (argc > 1) options.runs = std::max(1, std::atoi(argv[1]));
    if (argc > 2) options.quietRuns = std::max(0, std::atoi(argv[2]));
    if (argc > 3) options.only = argv[3];
    signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    char dirTemplate[] = "/tmp/bellwick-bench-e2e-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) return 1;
    const fs::path work = dirTemplate;

    auto bus = bench::startSessionBus(work / "bus");
    if (bus.address.empty()) {
        std::fprintf(stderr, "cannot start dbus-daemon\n");
        return 1;
    }
    const auto clips = defaultSoundPaths(PosixFiles(), Resources{fs::path(BELLWICK_SHARE_DIR)},
                                         "claude_needs_you");
    if (clips.empty()) {
        std::fprintf(stderr, "no built-in sounds in %s\n", BELLWICK_SHARE_DIR);
        return 1;
    }
    std::printf(
        "start to first sound at the sink: %d runs back to back, %d after each quiet "
        "spell, %d warm-up\n",
        options.runs, options.quietRuns, kWarmUp);
    std::vector<std::string> table;
    for (int which = 0; which < 2; ++which) {
        if (!options.only.empty() && options.only != (which == 0 ? "pulseaudio" : "pipewire"))
            continue;
        Server server = which == 0 ? startPulse(work / "pulse") : startPipeWire(work / "pipewire");
        if (server.daemon.address.empty()) {
            std::printf("%s: cannot start it\n", which == 0 ? "PulseAudio" : "PipeWire");
        } else {
            benchServer(server, work / (which == 0 ? "app-pulse" : "app-pipewire"), bus.address,
                        options, clips, table);
        }
        bench::stopProcess(server.daemon.pid);
    }
    const auto lead = leadingSilence();
    report("leading silence inside the clips", lead);
    std::printf("summary (ms: bellwick median, p90; paplay median, p90; pw-play median, p90)\n");
    for (const auto& line : table) std::printf("  %s\n", line.c_str());
    std::printf(
        "goals: after 60 s quiet <= 10 ms median on PulseAudio; on pipewire-pulse no "
        "slower than pw-play --latency 128; back to back unchanged\n");
    bench::stopProcess(bus.pid);
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}

int main(int argc, char** argv) { return bellwick::bench::guardedMain(argc, argv, runBenchmark); }

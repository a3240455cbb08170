// From an agent's hook to a sound: the time from starting `bellwick-hook claude notification`
// (with a permission prompt on its stdin) to the first non-silent sample of the running
// bellwick's sound at a null sink, on a private PulseAudio and a private PipeWire
// (pipewire-pulse), back to back and after 15 s and 60 s of quiet. Two bellwicks run, each on
// a bus of its own: one whose every trigger shuffles over one custom sound, one over a
// thousand. Beside them, in the same rounds, the limits a fresh program reaches with the same
// clip: paplay, a minimal pa_simple client at a 64-frame buffer and, on PipeWire,
// `pw-cat -p --latency 64`. Also what the idle bellwicks cost the server in wake-ups, and
// their own. Prints figures and a verdict for each goal; asserts nothing.
//
//   bench_app_hook_to_sound [runs=20] [quiet-runs=3] [pulseaudio|pipewire]
//
// quiet-runs is per quiet row and bellwick: each costs its quiet spell (0 leaves those rows
// out). Both servers unless one is named. On PulseAudio a sample's time is estimated from when
// the 2 ms fragments of the monitor arrive; on PipeWire it is the server's own: the graph
// cycle that carried the sample, from a native capture of the monitor.
//
// Goals: with a thousand sounds at most 1.15x the one sound's time; on PulseAudio at most
// 0.4x paplay; on PipeWire at most 0.9x the fastest fresh client; both at most 10 ms median
// after 60 s of quiet on PulseAudio.

#include <pulse/simple.h>
#include <systemd/sd-bus.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "BenchProcesses.h"
#include "FakeTrayWatcher.h"
#include "GuardedMain.h"
#include "LibraryHome.h"
#include "PipeWireMonitor.h"
#include "SoundTiming.h"
#include "support/AgentsOnlyDefaults.h"
#include "support/MonitorRecorder.h"
#include "support/ToneFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace bellwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 3;
constexpr int kLevel = bench::soundLevel;
constexpr std::size_t kLargeLibrary = 1000;
constexpr int kLimitFrames = 64;  // the smallest buffer a fresh client asks for
const std::string kPermissionPrompt =
    R"({"session_id":"9a1c","transcript_path":"/home/u/.claude/projects/p/9a1c.jsonl",)"
    R"("cwd":"/home/u/src/p","hook_event_name":"Notification",)"
    R"("message":"Claude needs your permission to use Bash","notification_type":"permission_prompt"})";

// A row with no figures reads as NaN, so that no verdict drawn from it is met.
double percentile(const std::vector<double>& values, double fraction) {
    return values.empty() ? NAN : bench::percentile(values, fraction);
}
double median(const std::vector<double>& values) { return percentile(values, 0.5); }

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

// The limit: a program that starts, connects, writes raw PCM through pa_simple at the smallest
// buffer, drains and exits. Run as `bench_app_hook_to_sound --play-raw FILE`.
int playRaw(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> pcm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = kLimitFrames * 4;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* simple = pa_simple_new(nullptr, "bellwick-bench-limit", PA_STREAM_PLAYBACK, nullptr,
                                      "limit", &format, nullptr, &attr, &error);
    if (!simple) return 1;
    const bool ok = pa_simple_write(simple, pcm.data(), pcm.size(), &error) >= 0 &&
                    pa_simple_drain(simple, &error) >= 0;
    pa_simple_free(simple);
    return ok ? 0 : 1;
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

// The null sink's monitor as the bench hears it: what arrived after a mark, and when its
// first loud sample was at the sink.
struct Onsets {
    std::function<std::size_t()> mark;
    std::function<bool(std::size_t)> heardAfter;
    std::function<std::optional<Clock::time_point>(std::size_t)> timeAfter;
    std::function<void()> forget;  // drops what was recorded; marks start again
    // Frames of the graph cycle that carried the first loud sample, where the server says.
    std::function<std::optional<int>(std::size_t)> quantumAt;
    std::chrono::milliseconds settle;  // how long after the first loud sample the time is sure
};

Onsets pulseOnsets(test::MonitorRecorder& recorder) {
    Onsets onsets;
    onsets.mark = [&] { return recorder.mark(); };
    onsets.heardAfter = [&](std::size_t m) {
        return recorder.firstSoundAfter(m, kLevel).has_value();
    };
    onsets.timeAfter = [&](std::size_t m) { return recorder.soundTimeAfter(m, kLevel); };
    onsets.forget = [] {};
    onsets.quantumAt = [](std::size_t) { return std::optional<int>(); };
    // The estimate to the sample needs the fragments that follow.
    onsets.settle = 400ms;
    return onsets;
}

Onsets pipeWireOnsets(bench::PipeWireMonitor& monitor) {
    Onsets onsets;
    onsets.mark = [&] { return monitor.mark(); };
    onsets.heardAfter = [&](std::size_t m) { return monitor.heardAfter(m, kLevel); };
    onsets.timeAfter = [&](std::size_t m) { return monitor.soundTimeAfter(m, kLevel); };
    onsets.forget = [&] { monitor.clear(); };
    onsets.quantumAt = [&](std::size_t m) { return monitor.quantumAt(m, kLevel); };
    onsets.settle = 0ms;
    return onsets;
}

// True once nothing above the level has arrived for `quiet`.
bool waitForSilence(Onsets& onsets, std::chrono::milliseconds quiet,
                    std::chrono::milliseconds limit) {
    onsets.forget();
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        const auto mark = onsets.mark();
        std::this_thread::sleep_for(quiet);
        if (!onsets.heardAfter(mark)) return true;
    }
    return false;
}

struct Heard {
    double ms;
    std::optional<int> quantum;
};

// Started and measured the same way whatever plays: the hook (bellwick then plays), or a
// player. Start to first sound at the sink, none when nothing was heard within 3 s.
std::optional<Heard> startToSound(Onsets& onsets, const std::vector<std::string>& argv,
                                  const bench::Environment& env, const fs::path& log,
                                  const std::string* input = nullptr) {
    const auto mark = onsets.mark();
    const auto started = Clock::now();
    const pid_t child = bench::spawnProcess(argv, env, log, input);
    if (child <= 0) return std::nullopt;
    std::optional<Heard> heard;
    while (Clock::now() - started < 3s && !heard) {
        if (onsets.heardAfter(mark)) {
            std::this_thread::sleep_for(onsets.settle);
            if (auto at = onsets.timeAfter(mark))
                heard = Heard{bench::milliseconds(*at - started), onsets.quantumAt(mark)};
            break;
        }
        std::this_thread::sleep_for(200us);
    }
    if (!bench::waitForExit(child, 5s)) bench::stopProcess(child, 1s);
    return heard;
}

// A line of /proc/<pid>/status such as "VmRSS:", in MB.
double statusMb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}

// Pages no other process maps, in MB.
double uniqueMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    double kb = 0;
    while (std::getline(in, line))
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
            kb += std::atof(line.c_str() + line.find(':') + 1);
    return kb / 1024.0;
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

// Wake-ups a second of each group of processes, over the same spell.
std::vector<double> wakeUpsPerSecond(const std::vector<std::vector<pid_t>>& groups,
                                     std::chrono::seconds over) {
    std::vector<long> before;
    before.reserve(groups.size());
    for (const auto& group : groups) before.push_back(wakeUps(group));
    std::this_thread::sleep_for(over);
    std::vector<double> rates;
    for (std::size_t i = 0; i < groups.size(); ++i)
        rates.push_back(static_cast<double>(wakeUps(groups[i]) - before[i]) /
                        static_cast<double>(over.count()));
    return rates;
}

struct Server {
    const char* name = "";
    bench::Daemon daemon;               // pulseaudio, or the shell that runs PipeWire's three
    std::vector<pid_t> processes;       // whose wake-ups count
    std::optional<fs::path> pwRuntime;  // PipeWire's XDG_RUNTIME_DIR, for pw-cat and the monitor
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

// One bellwick on a bus of its own with a panel to show its tray item, the Claude agent its
// only trigger that may play.
struct Bellwick {
    const char* name = "";
    bench::Daemon bus;
    std::unique_ptr<bench::FakeTrayWatcher> panel;
    pid_t pid = -1;
    bench::Environment hookEnv;

    bool start(const fs::path& dir, const std::string& pulse, const fs::path& clip,
               std::size_t sounds) {
        bus = bench::startSessionBus(dir / "bus");
        if (bus.address.empty()) return false;
        panel = std::make_unique<bench::FakeTrayWatcher>();
        if (!panel->serveOn(bus.address)) return false;
        const fs::path home = dir / "home";
        nlohmann::json defaults = bench::everyTriggerShuffling(
            bench::customSounds(home, sounds, std::vector<fs::path>{clip}));
        defaults.update(test::agentsOnlyDefaults());
        defaults.update({{"claudeAgentEnabled", true}, {"codexAgentEnabled", false}});
        fs::create_directories(home / ".config/bellwick");
        std::ofstream(home / ".config/bellwick/defaults.json") << defaults.dump(2);
        hookEnv = bench::hookEnvironment(home, bus.address);
        pid = bench::spawnProcess({BELLWICK_APP_PATH},
                                  bench::appEnvironment(home, bus.address, pulse), dir / "app.log");
        const auto launched = Clock::now();
        while (pid > 0 && Clock::now() - launched < 20s) {
            if (bench::waitForExit(pid, 0ms)) return false;
            if (nameHasOwner(bus.address, "com.bellwick.Bellwick")) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    void stop() {
        if (pid > 0)
            std::printf("  %s exit status after SIGTERM: %d\n", name,
                        bench::stopProcess(pid).value_or(-1));
        panel.reset();
        bench::stopProcess(bus.pid);
    }
};

struct Options {
    int runs = 20;
    int quietRuns = 3;
    std::string only;  // one server, or empty for both
};

struct Clip {
    fs::path wav, raw;
};

// Everything for one server: its two bellwicks, the rows beside the limits, idle costs.
void benchServer(Server& server, const fs::path& dir, const Options& options, const Clip& clip,
                 std::vector<std::string>& summary) {
    const std::string& pulse = server.daemon.address;
    const bool pipeWire = server.pwRuntime.has_value();
    std::printf("%s at %s\n", server.name, pulse.c_str());
    const double serverAlone = wakeUpsPerSecond({server.processes}, 10s).front();
    Bellwick one, many;
    one.name = "bellwick, 1 sound";
    many.name = "bellwick, 1,000 sounds";
    if (!one.start(dir / "one", pulse, clip.wav, 1) ||
        !many.start(dir / "many", pulse, clip.wav, kLargeLibrary)) {
        std::printf("  bellwick did not come up; see %s\n", dir.c_str());
        one.stop();
        many.stop();
        return;
    }
    // Past the launch and the sounds prepared ahead; the helpers have gone again.
    std::this_thread::sleep_for(15s);
    const auto idle = wakeUpsPerSecond({server.processes, {one.pid}, {many.pid}}, 20s);

    std::unique_ptr<test::MonitorRecorder> recorder;
    std::unique_ptr<bench::PipeWireMonitor> monitor;
    Onsets onsets;
    if (pipeWire) {
        // Asks for the default quantum, so the graph runs as the streams under test set it.
        monitor = std::make_unique<bench::PipeWireMonitor>(server.pwRuntime->string());
        if (!monitor->start()) {
            std::printf("  cannot capture bellwick_null's monitor natively\n");
            one.stop();
            many.stop();
            return;
        }
        onsets = pipeWireOnsets(*monitor);
    } else {
        recorder = std::make_unique<test::MonitorRecorder>("bellwick_null.monitor", 0.002);
        setenv("PULSE_SERVER", pulse.c_str(), 1);
        if (!recorder->start()) {
            std::printf("  cannot record bellwick_null.monitor\n");
            one.stop();
            many.stop();
            return;
        }
        onsets = pulseOnsets(*recorder);
    }

    const bench::Environment paEnv = {{"PULSE_SERVER", pulse}, {"PATH", "/usr/bin:/bin"}};
    bench::Environment pwEnv = {{"PATH", "/usr/bin:/bin"}};
    if (pipeWire) pwEnv["XDG_RUNTIME_DIR"] = server.pwRuntime->string();
    auto hook = [&](Bellwick& app) {
        return startToSound(onsets, {BELLWICK_HOOK_PATH, "claude", "notification"}, app.hookEnv,
                            dir / "hook.log", &kPermissionPrompt);
    };
    struct Player {
        const char* label;
        std::function<std::optional<Heard>()> run;
        std::vector<double> figures{};
        std::vector<double> quanta{};  // of the cycles that carried the first samples
    };
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<Player> players = {
        {"bellwick, 1 sound", [&] { return hook(one); }},
        {"bellwick, 1,000 sounds", [&] { return hook(many); }},
        {"paplay",
         [&] {
             return startToSound(onsets, {"paplay", clip.wav.string()}, paEnv, dir / "paplay.log");
         }},
        {"pa_simple at 64 frames",
         [&] {
             return startToSound(onsets, {self, "--play-raw", clip.raw.string()}, paEnv,
                                 dir / "limit.log");
         }},
    };
    if (pipeWire)
        players.push_back({"pw-cat -p --latency 64", [&] {
                               return startToSound(
                                   onsets, {"pw-cat", "-p", "--latency", "64", clip.wav.string()},
                                   pwEnv, dir / "pwcat.log");
                           }});
    for (int i = 0; i < kWarmUp; ++i)
        for (auto* app : {&one, &many}) {
            waitForSilence(onsets, 1200ms, 10s);
            hook(*app);
        }
    // Round by round, each player once, so a change of load on the machine meets them all; the
    // order turns each round, so none always follows the same one (on PulseAudio the sink's
    // latency, which the last stream set, moves the estimate).
    for (int i = 0; i < options.runs; ++i)
        for (std::size_t turn = 0; turn < players.size(); ++turn) {
            auto& player = players[(turn + static_cast<std::size_t>(i)) % players.size()];
            waitForSilence(onsets, 1200ms, 10s);
            if (auto heard = player.run()) {
                player.figures.push_back(heard->ms);
                if (heard->quantum) player.quanta.push_back(*heard->quantum);
            }
        }
    std::printf("  start to first sound at the sink, back to back (ms):\n");
    for (const auto& player : players) {
        std::printf("    %-24s median %6.1f  p90 %6.1f  min %6.1f  (n=%zu)", player.label,
                    median(player.figures), percentile(player.figures, 0.9),
                    percentile(player.figures, 0.0), player.figures.size());
        if (!player.quanta.empty())
            std::printf("  first samples in cycles of %.0f frames", median(player.quanta));
        std::printf("\n");
    }
    std::vector<std::pair<std::string, std::vector<double>>> quiet;
    if (options.quietRuns > 0) {
        for (auto spell : {15000ms, 60000ms})
            for (auto* app : {&one, &many}) {
                std::vector<double> figures;
                for (int i = 0; i < options.quietRuns; ++i) {
                    waitForSilence(onsets, spell, spell + 10s);
                    if (auto heard = hook(*app)) figures.push_back(heard->ms);
                }
                std::printf("    %-24s after %2lld s quiet: median %6.1f  max %6.1f  (n=%zu)\n",
                            app->name, static_cast<long long>(spell.count() / 1000),
                            median(figures), percentile(figures, 1.0), figures.size());
                quiet.emplace_back(std::string(app->name) + " after " +
                                       std::to_string(spell.count() / 1000) + " s",
                                   figures);
            }
    }
    if (monitor) {
        const auto check = monitor->clockCheck();
        std::printf(
            "  server clock: %zu graph cycles captured, last quantum %d frames; cycle stamps "
            "agree with the samples they carry within %.3f ms\n",
            check.cycles, check.quantum, check.worstGapMs);
    }

    const double mine = median(players[0].figures), large = median(players[1].figures);
    const double paplay = median(players[2].figures);
    double fastest = median(players[3].figures);
    const char* fastestName = players[3].label;
    if (pipeWire && median(players[4].figures) < fastest) {
        fastest = median(players[4].figures);
        fastestName = players[4].label;
    }
    std::printf(
        "  verdict: 1,000 sounds %.1f ms = %.2fx (%+.1f ms) the 1-sound %.1f ms, goal <= 1.15x: "
        "%s\n",
        large, large / mine, large - mine, mine, verdict(large <= 1.15 * mine));
    if (!pipeWire)
        std::printf(
            "  (PulseAudio's null sink mixes a new stream into the block it is already playing, "
            "so a first sample can be dated up to a block, some 2 ms here, before its request)\n");
    if (pipeWire) {
        std::printf(
            "  verdict: hook to first sample %.1f ms = %.2fx the fastest fresh client (%s, %.1f "
            "ms), clock from the server, goal <= 0.9x: %s\n",
            mine, mine / fastest, fastestName, fastest, verdict(mine <= 0.9 * fastest));
    } else {
        std::printf(
            "  verdict: hook to first sample %.1f ms = %.2fx paplay %.1f ms, goal <= 0.4x: %s\n",
            mine, mine / paplay, paplay, verdict(mine <= 0.4 * paplay));
        for (const auto& [label, figures] : quiet)
            if (label.find("60 s") != std::string::npos)
                std::printf("  verdict: %s %.1f ms median, goal <= 10 ms: %s\n", label.c_str(),
                            median(figures), verdict(median(figures) <= 10));
    }
    std::printf("  beside it, %s: %.2fx paplay, %.2fx a pa_simple client at %d frames\n",
                players[0].label, mine / paplay, mine / median(players[3].figures), kLimitFrames);

    for (auto* app : {&one, &many})
        std::printf(
            "  %s: resident %.1f MB, unique %.1f MB, peak %.1f MB; decode helpers alive: %zu\n",
            app->name, statusMb(app->pid, "VmRSS:"), uniqueMb(app->pid),
            statusMb(app->pid, "VmHWM:"), childrenOf(app->pid).size());
    std::printf(
        "  idle wake-ups a second: server %.1f alone, %.1f with both bellwicks; bellwick %.2f "
        "(1 sound), %.2f (1,000 sounds), goal <= 0.3: %s\n",
        serverAlone, idle[0], idle[1], idle[2], verdict(idle[1] <= 0.3 && idle[2] <= 0.3));
    char line[256];
    std::snprintf(line, sizeof line, "%s|%.1f|%.1f|%.1f|%.1f|%s|%.1f", server.name, mine, large,
                  paplay, median(players[3].figures),
                  pipeWire ? std::to_string(median(players[4].figures)).c_str() : "-", idle[0]);
    summary.push_back(line);
    monitor.reset();
    recorder.reset();
    one.stop();
    many.stop();
}

// The clip every player plays: a tone that starts at its first sample, as WAV for the players
// and bellwick, and as raw PCM for the minimal client.
std::optional<Clip> makeClip(const fs::path& dir) {
    Clip clip{dir / "tone.wav", dir / "tone.raw"};
    if (!test::makeTone(clip.wav, 660, 0.4)) return std::nullopt;
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + clip.wav.string() +
                                "' -f s16le -ar 48000 -ac 2 '" + clip.raw.string() + "'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return clip;
}

}  // namespace

static int runBenchmark(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--play-raw") return playRaw(argv[2]);
    Options options;
    if (argc > 1) options.runs = std::max(1, std::atoi(argv[1]));
    if (argc > 2) options.quietRuns = std::max(0, std::atoi(argv[2]));
    if (argc > 3) options.only = argv[3];
    signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path work = bench::temporaryFolder("bellwick-bench-e2e");
    if (work.empty()) return 1;
    const auto clip = makeClip(work);
    if (!clip) {
        std::fprintf(stderr, "cannot make the clip with ffmpeg\n");
        return 1;
    }
    std::printf(
        "start to first sound at the sink: %d rounds back to back, %d after each quiet spell, "
        "%d warm-up; the clip: a 0.4 s tone from its first sample\n",
        options.runs, options.quietRuns, kWarmUp);
    std::vector<std::string> summary;
    for (int which = 0; which < 2; ++which) {
        if (!options.only.empty() && options.only != (which == 0 ? "pulseaudio" : "pipewire"))
            continue;
        Server server = which == 0 ? startPulse(work / "pulse") : startPipeWire(work / "pipewire");
        if (server.daemon.address.empty())
            std::printf("%s: cannot start it\n", which == 0 ? "PulseAudio" : "PipeWire");
        else
            benchServer(server, work / (which == 0 ? "app-pulse" : "app-pipewire"), options, *clip,
                        summary);
        bench::stopProcess(server.daemon.pid);
    }
    std::printf(
        "summary (medians, ms: bellwick 1 sound, 1,000 sounds; paplay; pa_simple at 64 frames; "
        "pw-cat --latency 64; server idle wake-ups a second with bellwick)\n");
    for (const auto& line : summary) std::printf("  %s\n", line.c_str());
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}

int main(int argc, char** argv) { return bellwick::bench::guardedMain(argc, argv, runBenchmark); }

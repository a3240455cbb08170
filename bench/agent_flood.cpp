// A runaway script's flood of agent signals at a running bellwick: what it costs in memory,
// how long the app stays unresponsive after it, and whether a real hook run right after it is
// heard promptly. Prints figures; asserts nothing.
//
//   bench_agent_flood [signals=1000000] [runs=1]
//
// Then the same at the agent socket: as many lines over four connections at once, a line of
// 1 MiB among them, and a hook run over the socket after it; then a thousand connections held
// open and a hook run over the socket beside them.
//
// After the first flood and the reopen request, `runs` times a further flood and a hook run
// right after it; the hook's figures are given for each, with their median and the worst.
//
// Uses the bus and audio server in DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER when both are set,
// private ones otherwise; the app gets a temporary HOME. The flood's triggers play a silent
// clip, so the only sound at the null sink is the hook run's tone.
//
// Goals: resident memory at most 10 MB above idle; the app answers a reopen request within
// 1 s of the flood's end; a hook run right after the flood sounds within 50 ms.

#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "BenchProcesses.h"
#include "GuardedMain.h"
#include "SinkInputCounter.h"
#include "support/AgentsOnlyDefaults.h"
#include "support/MonitorRecorder.h"
#include "support/ToneFiles.h"
#include "support/UnixClient.h"

namespace {

namespace fs = std::filesystem;
using namespace bellwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kLevel = 200;  // of 32767: what counts as sound at the monitor
const std::string kPermissionPrompt =
    R"({"session_id":"f1","hook_event_name":"Notification","notification_type":"permission_prompt"})";
// What the flood sends, in turn; none of them plays the hook run's tone.
const char* const kFloodNames[][2] = {{"com.bellwick.agent.claude", "done"},
                                      {"com.bellwick.agent.codex", "done"},
                                      {"com.bellwick.agent.codex", "needs_you"}};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

sd_bus* connect(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_flush_close_unref(bus);
        return nullptr;
    }
    return bus;
}

// A method call and its reply within `limit`; false on an error reply or time-out.
bool call(sd_bus* bus, const char* destination, const char* path, const char* interface,
          const char* member, std::chrono::seconds limit, int* answer = nullptr,
          const char* argument = nullptr) {
    sd_bus_message* message = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    bool ok =
        sd_bus_message_new_method_call(bus, &message, destination, path, interface, member) >= 0;
    if (ok && argument) ok = sd_bus_message_append(message, "s", argument) >= 0;
    if (ok)
        ok = sd_bus_call(bus, message,
                         std::chrono::duration_cast<std::chrono::microseconds>(limit).count(),
                         &error, &reply) >= 0;
    if (ok && answer) ok = sd_bus_message_read(reply, "b", answer) >= 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(message);
    return ok;
}

// The app's connections other than the one that owns its well-known name: the agent signals'.
std::vector<std::string> agentConnections(sd_bus* bus, pid_t app) {
    std::vector<std::string> found;
    sd_bus_message* reply = nullptr;
    const char* owner = nullptr;
    std::string named;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetNameOwner", nullptr, &reply, "s",
                           "com.bellwick.Bellwick") >= 0 &&
        sd_bus_message_read(reply, "s", &owner) >= 0)
        named = owner;
    reply = sd_bus_message_unref(reply);
    char** names = nullptr;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "ListNames", nullptr, &reply, "") >= 0)
        sd_bus_message_read_strv(reply, &names);
    reply = sd_bus_message_unref(reply);
    for (char** name = names; name && *name; ++name) {
        std::uint32_t pid = 0;
        if ((*name)[0] == ':' && named != *name &&
            sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "GetConnectionUnixProcessID", nullptr,
                               &reply, "s", *name) >= 0 &&
            sd_bus_message_read(reply, "u", &pid) >= 0 && static_cast<pid_t>(pid) == app)
            found.emplace_back(*name);
        reply = sd_bus_message_unref(reply);
        free(*name);
    }
    free(names);
    return found;
}

struct Memory {
    double residentMb = 0;
    double peakMb = 0;  // VmHWM: the whole life, start-up included
};

Memory memoryOf(pid_t pid) {
    Memory memory;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) memory.residentMb = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) memory.peakMb = std::atof(line.c_str() + 6) / 1024;
    }
    return memory;
}

// User plus system CPU time of the process so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Samples the resident size every few milliseconds and keeps the largest.
class ResidentSampler {
  public:
    explicit ResidentSampler(pid_t pid) : pid_(pid), thread_([this] { run(); }) {}
    ~ResidentSampler() {
        stop_ = true;
        thread_.join();
    }
    double maximumMb() const { return static_cast<double>(maximumKb_.load()) / 1024; }

  private:
    void run() {
        const long pageKb = sysconf(_SC_PAGESIZE) / 1024;
        const std::string statm = "/proc/" + std::to_string(pid_) + "/statm";
        while (!stop_) {
            long size = 0, resident = 0;
            if (std::FILE* f = std::fopen(statm.c_str(), "r")) {
                if (std::fscanf(f, "%ld %ld", &size, &resident) == 2) {
                    long kb = resident * pageKb;
                    if (kb > maximumKb_) maximumKb_ = kb;
                }
                std::fclose(f);
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    pid_t pid_;
    std::atomic<bool> stop_{false};
    std::atomic<long> maximumKb_{0};
    std::thread thread_;
};

struct Flood {
    double sendSeconds = 0;  // until the bus has taken every signal
    Clock::time_point end;
    bool complete = false;
};

// Sends the signals as fast as the bus takes them, then waits until the bus has read them all:
// its reply to a Ping comes after every message we sent before it.
Flood flood(const std::string& address, long count) {
    Flood result;
    sd_bus* bus = connect(address);
    if (!bus) return result;
    const auto started = Clock::now();
    long sent = 0;
    for (; sent < count; ++sent) {
        const auto* name = kFloodNames[sent % std::size(kFloodNames)];
        int r = sd_bus_emit_signal(bus, "/com/bellwick/agent", name[0], name[1], nullptr);
        if (r == -ENOBUFS) {
            if (sd_bus_flush(bus) < 0) break;
            r = sd_bus_emit_signal(bus, "/com/bellwick/agent", name[0], name[1], nullptr);
        }
        if (r < 0) break;
        if (sent % 512 == 511 && sd_bus_flush(bus) < 0) break;
    }
    result.complete = sent == count && sd_bus_flush(bus) >= 0 &&
                      call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.Peer", "Ping", 120s);
    result.end = Clock::now();
    result.sendSeconds = std::chrono::duration<double>(result.end - started).count();
    sd_bus_flush_close_unref(bus);
    return result;
}

// The time from `since` until every one of the connections has answered a Ping.
std::optional<double> pingAll(const std::string& address, const std::vector<std::string>& names,
                              Clock::time_point since) {
    sd_bus* bus = connect(address);
    bool answered = bus && !names.empty();
    for (const auto& name : names)
        answered =
            answered && call(bus, name.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping", 120s);
    const auto done = Clock::now();
    sd_bus_flush_close_unref(bus);
    if (!answered) return std::nullopt;
    return ms(done - since);
}

// Hook started to the first sound at the monitor, within `limit`.
std::optional<double> hookToSound(test::MonitorRecorder& recorder, const bench::Environment& env,
                                  const fs::path& log, std::chrono::milliseconds limit) {
    const auto mark = recorder.mark();
    const auto started = Clock::now();
    const pid_t hook = bench::spawnProcess({BELLWICK_HOOK_PATH, "claude", "notification"}, env, log,
                                           &kPermissionPrompt);
    if (hook <= 0) return std::nullopt;
    std::optional<double> heard;
    while (!heard && Clock::now() - started < limit) {
        if (auto at = recorder.firstSoundAfter(mark, kLevel)) heard = ms(*at - started);
        std::this_thread::sleep_for(100us);
    }
    bench::waitForExit(hook, 5s);
    return heard;
}

struct SocketFlood {
    long lines = 0;  // written and taken by the socket
    double sendSeconds = 0;
    Clock::time_point end;
};

// A runaway at the agent socket: `lines` lines as fast as the socket takes them over
// `connections` connections at once, a line of 1 MiB among them.
SocketFlood socketFlood(const fs::path& socket, long lines, int connections) {
    SocketFlood result;
    std::string batch;
    for (int i = 0; i < 1024; ++i) batch += "bellwick1 codex done project=flood\n";
    const long batches = std::max(1L, lines / 1024 / connections);
    std::atomic<long> written{0};
    const auto started = Clock::now();
    std::vector<std::thread> writers;
    writers.reserve(std::size_t(connections));
    for (int c = 0; c < connections; ++c)
        writers.emplace_back([&, c] {
            const int fd = test::connectUnix(socket);
            if (fd < 0) return;
            if (c == 0)
                test::sendAll(fd,
                              "bellwick1 claude done project=" + std::string(1 << 20, 'x') + "\n");
            for (long b = 0; b < batches && test::sendAll(fd, batch); ++b) written += 1024;
            ::close(fd);
        });
    for (auto& writer : writers) writer.join();
    result.end = Clock::now();
    result.lines = written;
    result.sendSeconds = std::chrono::duration<double>(result.end - started).count();
    return result;
}

// A thousand connections opened as fast as the socket lets them in, and held.
std::vector<int> holdConnections(const fs::path& socket, std::size_t count) {
    std::vector<int> held;
    const auto started = Clock::now();
    while (held.size() < count && Clock::now() - started < 60s) {
        const int fd = test::connectUnix(socket, true);
        if (fd >= 0)
            held.push_back(fd);
        else
            std::this_thread::sleep_for(100us);  // its queue is full until it accepts more
    }
    return held;
}

bool quietFor(test::MonitorRecorder& recorder, std::chrono::milliseconds quiet) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        const auto mark = recorder.mark();
        std::this_thread::sleep_for(quiet);
        if (!recorder.firstSoundAfter(mark, kLevel)) return true;
    }
    return false;
}

void printGoal(const char* what, std::optional<double> value, const char* unit, double goal) {
    if (!value) {
        std::printf("  %-46s none        (goal <= %g %s)\n", what, goal, unit);
        return;
    }
    std::printf("  %-46s %8.1f %-3s (goal <= %g %s) %s\n", what, *value, unit, goal, unit,
                *value <= goal ? "met" : "NOT MET");
}

}  // namespace

static int runBenchmark(int argc, char** argv) {
    const long signals = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1000000L;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    signal(SIGPIPE, SIG_IGN);
    const fs::path work = bench::temporaryFolder("bellwick-bench-flood");
    if (work.empty()) return 1;

    auto services = bench::sessionServices(work);
    if (!services.usable()) return 1;
    const std::string& busAddress = services.busAddress;
    const std::string& pulseServer = services.pulseServer;

    const fs::path home = work / "home";
    const fs::path sounds = home / ".local/share/Bellwick/CustomSounds";
    if (!test::makeTone(sounds / "Tone.wav", 880, 0.3) ||
        !test::makeTone(sounds / "Hush.wav", 440, 0.3, false, 0.0)) {
        std::fprintf(stderr, "ffmpeg cannot make the clips\n");
        return 1;
    }
    fs::create_directories(home / ".config/bellwick");
    const std::string tone = (sounds / "Tone.wav").string();
    const std::string hush = (sounds / "Hush.wav").string();
    // No cooldown, so that every request that gets through replaces the playing sound.
    nlohmann::json defaults = test::agentsOnlyDefaults();
    defaults.update({{"claudeAgentEnabled", true},
                     {"codexAgentEnabled", true},
                     {"claudeNeedsYouSoundMode", "shuffle"},
                     {"claudeNeedsYouSoundPaths", {tone}},
                     {"claudeDoneSoundMode", "shuffle"},
                     {"claudeDoneSoundPaths", {hush}},
                     {"codexDoneSoundMode", "shuffle"},
                     {"codexDoneSoundPaths", {hush}},
                     {"codexNeedsYouSoundMode", "shuffle"},
                     {"codexNeedsYouSoundPaths", {hush}}});
    std::ofstream(home / ".config/bellwick/defaults.json") << defaults.dump(2);
    // Own entries in the Codex file keep the Codex agent on at launch.
    fs::create_directories(home / ".codex");
    std::ofstream(home / ".codex/hooks.json") << nlohmann::json{
        {"hooks",
         {{"Stop",
           {{{"hooks",
              {{{"type", "command"},
                {"command",
                 "\"" + (home / ".bellwick/bin/bellwick-hook").string() +
                     "\" codex done"}}}}}}}}}}.dump();

    test::MonitorRecorder recorder("bellwick_null.monitor", 0.002);
    if (!recorder.start()) {
        std::fprintf(stderr, "cannot record bellwick_null.monitor on %s\n", pulseServer.c_str());
        return 1;
    }

    // Every playback stream on the server is the app's.
    bench::SinkInputCounter streams(pulseServer);
    if (!streams.subscribed())
        std::fprintf(stderr, "no stream events from %s\n", pulseServer.c_str());

    const auto appEnv = bench::appEnvironment(home, busAddress, pulseServer);
    const auto hookEnv = bench::hookEnvironment(home, busAddress);

    sd_bus* control = connect(busAddress);
    const pid_t app = bench::spawnProcess({BELLWICK_APP_PATH}, appEnv, work / "app.log");
    int named = 0;
    const auto launched = Clock::now();
    while (control && app > 0 && !named && Clock::now() - launched < 20s) {
        if (bench::waitForExit(app, 0ms)) break;
        call(control, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "NameHasOwner", 5s, &named, "com.bellwick.Bellwick");
        if (!named) std::this_thread::sleep_for(5ms);
    }
    if (!named) {
        std::fprintf(stderr, "bellwick did not come up; see %s\n", (work / "app.log").c_str());
        bench::stopProcess(app);
        return 1;
    }
    // Let the launch sequence settle; the first streams of a fresh server are slow whoever
    // plays them, so a few hook runs warm the path up before the figure without a flood.
    std::this_thread::sleep_for(1s);
    std::optional<double> before;
    for (int run = 0; run < 6; ++run) {
        quietFor(recorder, 350ms);
        before = hookToSound(recorder, hookEnv, work / "hook.log", 3s);
    }
    quietFor(recorder, 350ms);
    const auto reopenStarted = Clock::now();
    call(control, "com.bellwick.Bellwick", "/com/bellwick/Bellwick", "com.bellwick.Bellwick",
         "Reopen", 10s);
    const double reopenIdleMs = ms(Clock::now() - reopenStarted);
    std::this_thread::sleep_for(1s);
    const Memory idle = memoryOf(app);
    const double cpuIdle = cpuSeconds(app);

    std::printf(
        "agent signal flood: %ld signals per flood (claude done, codex done, codex "
        "needs_you in turn), cooldown 0\n",
        signals);
    std::printf("bus %s%s, audio %s%s\n", busAddress.c_str(),
                services.bus.pid > 0 ? " (private)" : "", pulseServer.c_str(),
                services.pulse.pid > 0 ? " (private)" : "");
    std::printf("  without a flood: hook to sound %s%.1f ms, reopen answered in %.1f ms\n",
                before ? "" : "none, ", before.value_or(0), reopenIdleMs);
    std::printf("  idle resident %.1f MB\n", idle.residentMb);

    const auto agents = agentConnections(control, app);
    std::optional<double> reopenMs, backlogMs;
    std::vector<std::optional<double>> hookMs;  // per run; none: not heard
    double maximumMb = 0;
    bench::SinkInputCounter::Figures held;
    Flood first;
    std::vector<Flood> further;
    {
        ResidentSampler sampler(app);
        streams.restart();
        // First flood: then ask the app to reopen, as a second launch would.
        first = flood(busAddress, signals);
        // Meanwhile, the agent connection's answer to a Ping queues behind the signals it has
        // not read yet.
        std::thread pinger([&] { backlogMs = pingAll(busAddress, agents, first.end); });
        if (first.complete && call(control, "com.bellwick.Bellwick", "/com/bellwick/Bellwick",
                                   "com.bellwick.Bellwick", "Reopen", 120s))
            reopenMs = ms(Clock::now() - first.end);
        pinger.join();
        // The settings window is open now, as it would be after a second launch.
        std::this_thread::sleep_for(1s);

        // Further floods: each then a real hook run, as the agent's next prompt would.
        for (int run = 0; run < runs; ++run) {
            further.push_back(flood(busAddress, signals));
            std::optional<double> heard;
            if (further.back().complete) {
                const auto started = Clock::now();
                heard = hookToSound(recorder, hookEnv, work / "hook.log", 60s);
                std::printf(
                    "  run %d: flood sent and read by the bus in %.2f s; hook started %.1f ms "
                    "after its end, sound %s%.1f ms later\n",
                    run + 1, further.back().sendSeconds, ms(started - further.back().end),
                    heard ? "" : "none, ", heard.value_or(0));
            } else {
                std::printf("  run %d: flood INCOMPLETE\n", run + 1);
            }
            if (!heard) {
                // Which end failed: the signal's way in, or the sound's way out.
                const auto asked = Clock::now();
                const auto ping = pingAll(busAddress, agents, asked);
                const auto again = hookToSound(recorder, hookEnv, work / "hook.log", 10s);
                std::printf(
                    "  no sound: then the agent connection answered a Ping %s%.1f ms, and a "
                    "further hook run sounded %s%.1f ms\n",
                    ping ? "in " : "never, ", ping.value_or(0), again ? "in " : "never, ",
                    again.value_or(0));
            }
            hookMs.push_back(heard);
            std::this_thread::sleep_for(1s);
        }
        maximumMb = sampler.maximumMb();
        held = streams.figures();
    }
    std::this_thread::sleep_for(2s);
    const Memory kept = memoryOf(app);
    const double cpuFloods = cpuSeconds(app) - cpuIdle;

    std::printf("  first flood sent and read by the bus in %.2f s (%.0f signals/s)%s\n",
                first.sendSeconds, static_cast<double>(signals) / first.sendSeconds,
                first.complete ? "" : " INCOMPLETE");
    std::printf(
        "  resident peak during the floods %.1f MB, %.1f MB above idle; "
        "%.1f MB 2 s after (VmHWM %.1f MB)\n",
        maximumMb, maximumMb - idle.residentMb, kept.residentMb, kept.peakMb);
    std::printf("  playback streams the server made during the floods %d, at most %d at once\n",
                held.made, held.mostAtOnce);
    std::printf("  first flood's end to the agent connection answering a Ping: %s%.1f ms\n",
                backlogMs ? "" : "none, ", backlogMs.value_or(0));
    std::printf("  bellwick CPU time for all %d floods %.2f s\n", runs + 1, cpuFloods);
    // A run that was not heard counts as the worst.
    std::vector<double> heard;
    heard.reserve(hookMs.size());
    for (const auto& figure : hookMs) heard.push_back(figure.value_or(1e9));
    std::sort(heard.begin(), heard.end());
    std::optional<double> worst, median;
    if (heard.back() < 1e9) worst = heard.back();
    if (heard[heard.size() / 2] < 1e9) median = heard[heard.size() / 2];
    std::printf(
        "  hook started to sound after a flood, over %d runs: median %s%.1f ms, worst "
        "%s%.1f ms\n",
        runs, median ? "" : "none, ", median.value_or(0), worst ? "" : "none, ", worst.value_or(0));
    // The agent socket's turn, with the same bounds: a flood of lines, then connections held.
    const fs::path agentSocket = home / ".run/bellwick/agent.sock";
    auto socketHookEnv = hookEnv;
    socketHookEnv["BELLWICK_AGENT_SOCKET"] = agentSocket.string();
    socketHookEnv.erase("DBUS_SESSION_BUS_ADDRESS");  // the socket or nothing
    SocketFlood socketLines;
    double socketPeakMb = 0;
    std::size_t heldOpen = 0;
    std::optional<double> socketReopenMs, socketHookMs, heldHookMs;
    {
        ResidentSampler sampler(app);
        socketLines = socketFlood(agentSocket, signals, 4);
        if (call(control, "com.bellwick.Bellwick", "/com/bellwick/Bellwick",
                 "com.bellwick.Bellwick", "Reopen", 120s))
            socketReopenMs = ms(Clock::now() - socketLines.end);
        socketHookMs = hookToSound(recorder, socketHookEnv, work / "hook.log", 60s);
        quietFor(recorder, 350ms);
        const auto connections = holdConnections(agentSocket, 1000);
        heldOpen = connections.size();
        heldHookMs = hookToSound(recorder, socketHookEnv, work / "hook.log", 60s);
        for (const int fd : connections) ::close(fd);
        socketPeakMb = sampler.maximumMb();
    }
    std::printf(
        "  agent socket: %ld lines over 4 connections (a 1 MiB line among them) in %.2f s "
        "(%.0f lines/s)\n",
        socketLines.lines, socketLines.sendSeconds,
        static_cast<double>(socketLines.lines) / std::max(socketLines.sendSeconds, 1e-9));
    std::printf(
        "  agent socket: flood end to reopen answered %s%.1f ms; a hook over the socket "
        "then sounded %s%.1f ms after it started\n",
        socketReopenMs ? "" : "never, ", socketReopenMs.value_or(0), socketHookMs ? "" : "never, ",
        socketHookMs.value_or(0));
    std::printf(
        "  agent socket: with %zu connections held open, a hook over it sounded %s%.1f ms "
        "after it started\n",
        heldOpen, heldHookMs ? "" : "never, ", heldHookMs.value_or(0));
    std::printf("  agent socket: resident peak %.1f MB, %.1f MB above idle\n", socketPeakMb,
                socketPeakMb - idle.residentMb);

    std::printf("summary\n");
    printGoal("resident peak above idle", maximumMb - idle.residentMb, "MB", 10);
    printGoal("flood end to reopen answered", reopenMs, "ms", 1000);
    printGoal("hook run after the flood to sound (worst)", worst, "ms", 50);
    printGoal("socket flood: resident peak above idle", socketPeakMb - idle.residentMb, "MB", 10);
    printGoal("socket flood end to reopen answered", socketReopenMs, "ms", 1000);
    printGoal("hook over the socket after its flood to sound", socketHookMs, "ms", 50);
    printGoal("hook over the socket, 1,000 held open, to sound", heldHookMs, "ms", 50);

    const auto status = bench::stopProcess(app);
    std::printf("  bellwick exit status after SIGTERM: %d\n", status.value_or(-1));
    sd_bus_flush_close_unref(control);
    services.stop();
    std::error_code ec;
    if (worst && reopenMs)
        fs::remove_all(work, ec);
    else
        std::printf("  the app's log is kept in %s\n", (work / "app.log").c_str());
    return 0;
}

int main(int argc, char** argv) { return bellwick::bench::guardedMain(argc, argv, runBenchmark); }

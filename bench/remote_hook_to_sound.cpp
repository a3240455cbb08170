// From an agent's hook on another machine to a sound here: the time from starting
// `bellwick-hook claude notification` (a permission prompt on its stdin) on a machine reached
// over ssh (Debian's sshd on loopback in namespaces of its own, set up with `bellwick remote
// add`, a session of the user's own holding the forwarding) to the first non-silent sample of
// the running bellwick's sound at a null sink; beside the same hook run on this desktop, through
// the session bus and through the agent socket, in the same program, taken in turns. Prints
// figures; asserts nothing.
//
//   bench_remote_hook_to_sound [runs=20]
//
// Goal: remote no slower than local + 5 ms, median.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "BenchProcesses.h"
#include "GuardedMain.h"
#include "support/MonitorRecorder.h"
#include "support/SshServer.h"
#include "support/ToneFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace bellwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 3;
constexpr int kLevel = 200;  // of 32767: what counts as sound at the monitor
const std::string kPermissionPrompt =
    R"({"session_id":"9a1c","cwd":"/home/u/src/p","hook_event_name":"Notification",)"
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
        std::printf("  %-44s no samples\n", what);
        return;
    }
    std::printf("  %-44s median %7.2f ms  p90 %7.2f  min %7.2f  max %7.2f  (n=%zu)\n", what,
                percentile(v, 0.5), percentile(v, 0.9), percentile(v, 0.0), percentile(v, 1.0),
                v.size());
}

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

// Hook start to the first sound at the sink; none when nothing was heard within 3 s.
std::optional<double> hookToSound(test::MonitorRecorder& recorder, const bench::Environment& env,
                                  const fs::path& log) {
    const auto mark = recorder.mark();
    const auto started = Clock::now();
    const pid_t child = bench::spawnProcess({BELLWICK_HOOK_PATH, "claude", "notification"}, env,
                                            log, &kPermissionPrompt);
    if (child <= 0) return std::nullopt;
    std::optional<double> heard;
    while (Clock::now() - started < 3s && !heard) {
        if (recorder.firstSoundAfter(mark, kLevel)) {
            std::this_thread::sleep_for(400ms);
            if (auto at = recorder.soundTimeAfter(mark, kLevel)) heard = ms(*at - started);
            break;
        }
        std::this_thread::sleep_for(200us);
    }
    if (!bench::waitForExit(child, 5s)) bench::stopProcess(child, 1s);
    return heard;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

static int runBenchmark(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path work = bench::temporaryFolder("bellwick-bench-remote");
    if (work.empty()) return 1;
    auto services = bench::sessionServices(work);
    if (!services.usable()) return 1;

    test::SshServer server;
    if (!server.problem().empty()) {
        std::printf("no ssh server for the other machine: %s\n", server.problem().c_str());
        services.stop();
        return 1;
    }
    const fs::path home = work / "home";
    const auto appEnv = bench::appEnvironment(home, services.busAddress, services.pulseServer);
    const fs::path ssh = server.client(home, "remotebox");
    // A tone that sounds from its first sample: the figures are the way there, not a clip's
    // silence.
    const fs::path tone = home / "tone.wav";
    if (!test::makeTone(tone, 660, 0.3)) {
        std::printf("cannot make the tone (ffmpeg)\n");
        services.stop();
        return 1;
    }
    const nlohmann::json defaults = {{"claudeAgentEnabled", true},
                                     {"claudeNeedsYouSoundMode", "single"},
                                     {"claudeNeedsYouSoundPaths", {tone.string()}},
                                     {"agentAnnouncementShown", true},
                                     {"cooldownSeconds", 0.0},
                                     {"globalVolume", 1.0},
                                     {"batteryEnabled", false},
                                     {"cpuEnabled", false},
                                     {"wifiEnabled", false},
                                     {"usbEnabled", false}};
    std::ofstream(home / ".config/bellwick/defaults.json") << defaults.dump(2);

    auto commandEnv = appEnv;
    commandEnv["BELLWICK_SSH"] = ssh.string();
    const pid_t add =
        bench::spawnProcess({BELLWICK_APP_PATH, "remote", "add", "remotebox", "--agents", "claude"},
                            commandEnv, work / "remote-add.log");
    if (bench::waitForExit(add, 60s) != 0) {
        std::printf("bellwick remote add failed:\n%s", readAll(work / "remote-add.log").c_str());
        services.stop();
        return 1;
    }
    const pid_t app = bench::spawnProcess({BELLWICK_APP_PATH}, appEnv, work / "app.log");
    const fs::path localSocket = home / ".run/bellwick/agent.sock";
    const fs::path remoteSocket = server.home() / ".bellwick/agent.sock";
    // The user's own session on the other machine, which holds the forwarding.
    const pid_t session =
        bench::spawnProcess({ssh.string(), "-N", "remotebox"}, commandEnv, work / "session.log");
    for (int i = 0; i < 400 && !(fs::exists(localSocket) && fs::exists(remoteSocket)); ++i)
        std::this_thread::sleep_for(50ms);
    if (!fs::exists(localSocket) || !fs::exists(remoteSocket)) {
        std::printf("no forwarding came up; see %s\n", work.c_str());
        bench::stopProcess(session);
        bench::stopProcess(app);
        services.stop();
        return 1;
    }
    // Past the launch and the sounds prepared ahead.
    std::this_thread::sleep_for(12s);
    test::MonitorRecorder recorder("bellwick_null.monitor", 0.002);
    if (!recorder.start()) {
        std::printf("cannot record bellwick_null.monitor\n");
        bench::stopProcess(session);
        bench::stopProcess(app);
        services.stop();
        return 1;
    }

    // The other machine's hook: its HOME, no session bus of this desktop's.
    const bench::Environment remoteEnv = {{"HOME", server.home().string()},
                                          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
                                          {"PATH", "/usr/bin:/bin"}};
    auto socketEnv = bench::hookEnvironment(home, "unix:path=/nonexistent");
    socketEnv["BELLWICK_AGENT_SOCKET"] = localSocket.string();
    struct Row {
        const char* name;
        bench::Environment env;
        std::vector<double> figures;
    };
    Row rows[] = {
        {"this desktop, through the session bus",
         bench::hookEnvironment(home, services.busAddress),
         {}},
        {"this desktop, through the agent socket", socketEnv, {}},
        {"the other machine, through ssh's forwarding", remoteEnv, {}},
    };
    for (int i = 0; i < kWarmUp; ++i)
        for (auto& row : rows) {
            waitForSilence(recorder, 1200ms, 10s);
            (void)hookToSound(recorder, row.env, work / "hook.log");
        }
    for (int i = 0; i < runs; ++i)
        for (auto& row : rows) {
            waitForSilence(recorder, 1200ms, 10s);
            if (auto value = hookToSound(recorder, row.env, work / "hook.log"))
                row.figures.push_back(*value);
        }
    std::printf("hook start to first sound at the sink, %d runs each in turns, %d warm-up:\n", runs,
                kWarmUp);
    for (const auto& row : rows) report(row.name, row.figures);
    const double local = percentile(rows[0].figures, 0.5);
    const double remote = percentile(rows[2].figures, 0.5);
    std::printf("remote - local (bus), median: %+.2f ms; goal: <= +5 ms\n", remote - local);
    std::printf("remote - local (socket), median: %+.2f ms\n",
                remote - percentile(rows[1].figures, 0.5));

    bench::stopProcess(session);
    bench::stopProcess(app);
    services.stop();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}

int main(int argc, char** argv) { return bellwick::bench::guardedMain(argc, argv, runBenchmark); }

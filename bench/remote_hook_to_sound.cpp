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
#include "SoundTiming.h"
#include "shell/AppSession.h"
#include "support/MonitorRecorder.h"
#include "support/SshServer.h"
#include "support/ToneFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace bellwick;
using namespace std::chrono_literals;
using bench::percentile;

constexpr int kWarmUp = 3;
const std::string kPermissionPrompt =
    R"({"session_id":"9a1c","cwd":"/home/u/src/p","hook_event_name":"Notification",)"
    R"("message":"Claude needs your permission to use Bash","notification_type":"permission_prompt"})";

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
    auto defaults = test::agentsOnlyDefaults();
    defaults.update({{"claudeAgentEnabled", true},
                     {"claudeNeedsYouSoundMode", "single"},
                     {"claudeNeedsYouSoundPaths", {tone.string()}}});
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
    const auto hook = [&](const bench::Environment& env) {
        return bench::startToSound(recorder, {BELLWICK_HOOK_PATH, "claude", "notification"}, env,
                                   work / "hook.log", &kPermissionPrompt);
    };
    for (int i = 0; i < kWarmUp; ++i)
        for (auto& row : rows) {
            bench::waitForSilence(recorder, 1200ms, 10s);
            (void)hook(row.env);
        }
    for (int i = 0; i < runs; ++i)
        for (auto& row : rows) {
            bench::waitForSilence(recorder, 1200ms, 10s);
            if (auto value = hook(row.env)) row.figures.push_back(*value);
        }
    std::printf("hook start to first sound at the sink, %d runs each in turns, %d warm-up:\n", runs,
                kWarmUp);
    for (const auto& row : rows) bench::report(row.name, row.figures, 44);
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

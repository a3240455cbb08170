// How long the real bellwick takes to exit after SIGTERM while its decode helper hangs in the
// middle of a request, and, for comparison, while a sound plays through a working helper.
// The app runs from a prefix of its own (bin/bellwick hard-linked, the helper beside it in
// libexec/bellwick), the way an installed copy finds its helper. Prints figures; asserts
// nothing.
//
//   bench_app_shutdown [runs=5]
//
// Goal: every exit within 2 s of the signal, and no helper left behind.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "BenchProcesses.h"
#include "platform/linux/audio/FakeDecoders.h"
#include "support/ToneFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace bellwick;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kPrompt =
    R"({"hook_event_name":"Notification","notification_type":"permission_prompt",)"
    R"("message":"Claude needs your permission to use Bash"})";

// bin/, libexec/bellwick/ and share/ as an install lays them out; the decode helper is the
// caller's to put in place.
fs::path makePrefix(const fs::path& prefix) {
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "libexec/bellwick");
    std::error_code ec;
    // A hard link, so that /proc/self/exe names the prefix.
    fs::create_hard_link(BELLWICK_APP_PATH, prefix / "bin/bellwick", ec);
    if (ec) fs::copy_file(BELLWICK_APP_PATH, prefix / "bin/bellwick", ec);
    fs::create_symlink(BELLWICK_HOOK_PATH, prefix / "libexec/bellwick/bellwick-hook", ec);
    fs::create_directories(prefix / "share");
    fs::create_directory_symlink(BELLWICK_SHARE_DIR, prefix / "share/bellwick", ec);
    return prefix / "bin/bellwick";
}

struct Run {
    std::optional<double> exitMs;  // SIGTERM to exit
    int status = -1;
    bool helperLeft = false;
};

// Starts the app with the Claude agent's sound set to `sound`, has a hook ask for it until
// `ready` holds, then sends SIGTERM.
Run stopWhile(const fs::path& dir, const fs::path& sound, const std::string& bus,
              const std::string& pulse, const std::function<std::optional<pid_t>(pid_t)>& ready) {
    Run run;
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config/bellwick");
    const nlohmann::json defaults = {{"claudeAgentEnabled", true},
                                     {"agentAnnouncementShown", true},
                                     {"cooldownSeconds", 0.0},
                                     {"batteryEnabled", false},
                                     {"cpuEnabled", false},
                                     {"wifiEnabled", false},
                                     {"usbEnabled", false},
                                     {"codexAgentEnabled", false},
                                     {"claudeNeedsYouSoundMode", "shuffle"},
                                     {"claudeNeedsYouSoundPaths", {sound.string()}}};
    std::ofstream(home / ".config/bellwick/defaults.json") << defaults.dump(2);
    const auto env = bench::appEnvironment(home, bus, pulse);
    const auto app =
        bench::spawnProcess({makePrefix(dir / "prefix").string()}, env, dir / "app.log");
    if (app <= 0) return run;
    // The hooks are installed once the agent monitor listens.
    const auto until = Clock::now() + 20s;
    while (!fs::exists(home / ".claude/settings.json") && Clock::now() < until)
        std::this_thread::sleep_for(10ms);
    std::optional<pid_t> helper;
    while (!helper && Clock::now() < until) {
        const auto hook = bench::spawnProcess(
            {BELLWICK_HOOK_PATH, "claude", "notification"},
            {{"HOME", home.string()}, {"DBUS_SESSION_BUS_ADDRESS", bus}, {"PATH", "/usr/bin:/bin"}},
            dir / "hook.log", &kPrompt);
        bench::waitForExit(hook, 3s);
        for (auto wait = Clock::now() + 500ms; !helper && Clock::now() < wait;
             std::this_thread::sleep_for(5ms))
            helper = ready(app);
    }
    if (!helper) {
        std::printf("  the app never asked its helper; see %s\n", (dir / "app.log").c_str());
        bench::stopProcess(app, 1s);
        return run;
    }
    std::this_thread::sleep_for(200ms);  // well inside the request, or the sound
    const auto signalled = Clock::now();
    kill(app, SIGTERM);
    if (auto status = bench::waitForExit(app, 30s)) {
        run.exitMs = std::chrono::duration<double, std::milli>(Clock::now() - signalled).count();
        run.status = *status;
    } else {
        bench::stopProcess(app, 0ms);
    }
    run.helperLeft = !test::becomesGone(*helper, 1s);
    if (run.helperLeft) kill(*helper, SIGKILL);
    return run;
}

// The app's decode helper, once it runs.
std::optional<pid_t> helperOf(pid_t app) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.find("(bellwick-decode)") == std::string::npos)
            continue;
        // pid (comm) state ppid ...
        const auto after = line.rfind(')');
        if (std::atoi(line.c_str() + after + 4) == app)
            return static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    }
    return std::nullopt;
}

void report(const char* label, const std::vector<Run>& runs) {
    std::vector<double> ms;
    int left = 0, unclean = 0;
    for (const auto& r : runs) {
        if (r.exitMs) ms.push_back(*r.exitMs);
        left += r.helperLeft;
        unclean += r.status != 0;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s\n", label);
    if (ms.empty()) {
        std::printf("  no run ended\n");
        return;
    }
    std::printf("  SIGTERM to exit: median %.1f ms, max %.1f ms (%zu of %zu runs ended)\n",
                ms[ms.size() / 2], ms.back(), ms.size(), runs.size());
    std::printf("  exits with a status other than 0: %d; helpers left running: %d\n", unclean,
                left);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    signal(SIGPIPE, SIG_IGN);
    char dirTemplate[] = "/tmp/bellwick-bench-shutdown-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) return 1;
    const fs::path work = dirTemplate;
    const auto bus = bench::startSessionBus(work / "bus");
    const auto pulse = bench::startPulseAudio(work / "pulse");
    if (bus.address.empty() || pulse.address.empty()) {
        std::fprintf(stderr, "cannot start a private bus and sound server\n");
        return 1;
    }
    const auto sound = work / "Long.wav";
    if (!test::makeTone(sound, 440, 3.0)) {
        std::fprintf(stderr, "ffmpeg cannot make the tone\n");
        return 1;
    }

    std::vector<Run> hung, playing;
    for (int i = 0; i < runs; ++i) {
        const auto dir = work / ("hung" + std::to_string(i));
        const auto libexec = dir / "prefix/libexec/bellwick";
        fs::create_directories(libexec);
        const auto fake = test::writeFakeDecoder(libexec, test::stopsAnswering, "bellwick-decode");
        hung.push_back(stopWhile(dir, sound, bus.address, pulse.address,
                                 [&](pid_t) { return test::firstRun(fake, 0ms); }));
    }
    for (int i = 0; i < runs; ++i) {
        const auto dir = work / ("playing" + std::to_string(i));
        fs::create_directories(dir / "prefix/libexec/bellwick");
        fs::create_symlink(test::realDecoder, dir / "prefix/libexec/bellwick/bellwick-decode");
        playing.push_back(stopWhile(dir, sound, bus.address, pulse.address, helperOf));
    }
    std::printf("bellwick stopped by SIGTERM, %d runs each\n", runs);
    report("while its decode helper hangs in a request:", hung);
    report("while a 3 s sound plays (working helper):", playing);
    std::printf("  goal: every exit within 2000 ms, no helper left\n");

    bench::stopProcess(bus.pid);
    bench::stopProcess(pulse.pid);
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}

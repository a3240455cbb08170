// The spoken project name. In the decoding helper: what the speech engine adds to its resident
// memory (loaded on the first line only) and how long the first and later lines take to make.
// Then the whole way, with a running bellwick on a private bus and PulseAudio: from starting
// `bellwick-hook claude done` in a project folder to the first sample of the agent's clip and
// of the project's name at the null sink, and the name's start against the clip's end.
// Prints figures; asserts nothing.
//
//   bench_spoken_name [runs-per-round=10]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchProcesses.h"
#include "GuardedMain.h"
#include "SoundTiming.h"
#include "agents/SpokenName.h"
#include "platform/linux/audio/DecoderProcess.h"
#include "platform/linux/audio/FfmpegDecoder.h"
#include "support/MonitorRecorder.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"

namespace {

using namespace bellwick;
using Clock = std::chrono::steady_clock;

// Reads the status file key by key and returns the VmRSS figure in kB. The result is -1 when the
// file can't be opened or has no such line, as for a process that has gone.
long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        // Drops the rest of the line, so the next word read is a key again and not part of this
        // key's value.
        in.ignore(1 << 12, '\n');
    }
    return -1;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Ten names, so a round of the default ten runs uses each once. With more runs the list starts
// over.
constexpr const char* projects[] = {"bellwick", "api-server", "dotfiles", "web-app", "billing",
                                    "docs",     "backend",    "frontend", "mobile",  "infra"};

// All in milliseconds, one entry for each run that was heard. The first two count from the hook's
// start; the gap is negative when the name begins before the clip has ended.
struct Timings {
    std::vector<double> toClip, toName, gap;
};

// One hook run: its figures, none when the clip or the name was not heard.
bool hookRun(test::MonitorRecorder& recorder, const bench::Environment& env, const fs::path& log,
             const char* project, const std::vector<double>& words, std::size_t lead,
             std::size_t clipFrames, Timings& t) {
    const std::string input = nlohmann::json{
        {"session_id", "b3f1"},
        {"cwd", std::string("/home/u/src/") + project},
        {"hook_event_name",
         "Stop"}}.dump();
    // The hook falls back to its own working folder where the agent's input says none.
    const auto folder = log.parent_path() / "src" / project;
    fs::create_directories(folder);
    const auto here = fs::current_path();
    // A child process inherits its parent's working folder, so this process moves there just for
    // the spawn. The folder must exist by now, or the call throws.
    fs::current_path(folder);
    // Marks the recording before the hook starts, so the searches below see only sound from this
    // run.
    const auto mark = recorder.mark();
    const auto started = Clock::now();
    const pid_t hook =
        bench::spawnProcess({BELLWICK_HOOK_PATH, "claude", "done"}, env, log, &input);
    // Goes back before the check for a failed spawn, so the early return can't leave the process
    // in the project's folder.
    fs::current_path(here);
    if (hook <= 0) return false;
    bench::waitForExit(hook, 5s);
    while (Clock::now() - started < 3s && !recorder.firstSoundAfter(mark, bench::soundLevel))
        std::this_thread::sleep_for(200us);
    // The loop above ends at the clip's first sound. The name comes after the clip, so the
    // recording has to run on before it is searched.
    recorder.waitForSeconds(recorder.seconds() + 2.5, 4s);
    const auto clipAt = recorder.soundTimeAfter(mark, bench::soundLevel);
    const auto left = test::leftChannel(recorder.since(mark));
    const auto onset = test::firstAbove(left, bench::soundLevel);
    if (!clipAt || !onset) return false;
    // The onset is the first sample above the threshold, which lies `lead` frames into the clip.
    // Going back by the lead finds the clip's start, and adding its length finds its end: onset
    // 48,000, lead 100 and 28,800 frames give 76,700. The min() keeps the unsigned subtraction
    // from wrapping when the onset comes earlier than the lead.
    const std::size_t clipEnd = *onset - std::min(*onset, lead) + clipFrames;
    // The search is centred on the expected end of the clip. At 48 frames per millisecond, 9600
    // frames are 200 ms.
    const std::size_t named = test::soundNear(left, words, clipEnd, 9600).first;
    const double toClip = bench::milliseconds(*clipAt - started);
    t.toClip.push_back(toClip);
    // Only the clip's onset is tied to the clock; the name's time is counted on from it in frames.
    // With the onset at 48,000 and the name at 76,800 it is 600 ms after the clip. The values
    // become doubles before the subtraction, since unsigned ones would wrap if the name were found
    // earlier.
    t.toName.push_back(toClip + (double(named) - double(*onset)) / 48.0);
    // With a clip end of 76,700 and a name at 76,940 the gap is 240 frames, or 5 ms.
    t.gap.push_back((double(named) - double(clipEnd)) / 48.0);
    return true;
}

// A bellwick of its own in a temp HOME, saying the project's name after Claude Code's sound.
void wholeWay(DecoderProcess& helper, const fs::path& tone, int runs) {
    const fs::path dir = bench::temporaryFolder("bellwick-bench-spoken");
    auto services = bench::sessionServices(dir);
    if (!services.usable()) return;
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config/bellwick");
    // The single sound path is the same tone that is decoded below. hookRun() finds the clip's end
    // from that tone's length, so the two must stay the same file.
    const nlohmann::json defaults = {{"claudeAgentEnabled", true},
                                     {"agentAnnouncementShown", true},
                                     {"sayProjectName", true},
                                     {"cooldownSeconds", 0.0},
                                     {"globalVolume", 1.0},
                                     {"batteryEnabled", false},
                                     {"cpuEnabled", false},
                                     {"wifiEnabled", false},
                                     {"usbEnabled", false},
                                     {"claudeDoneSoundMode", "single"},
                                     {"claudeDoneSoundPaths", {tone.string()}}};
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // app is started.
    std::ofstream(home / ".config/bellwick/defaults.json") << defaults.dump(2);
    const auto appEnv = bench::appEnvironment(home, services.busAddress, services.pulseServer);
    auto hookEnv = bench::hookEnvironment(home, services.busAddress);
    const auto socket = home / ".run/bellwick/agent.sock";
    // The hook tries the socket named here before the one under HOME, so it reaches this app.
    hookEnv["BELLWICK_AGENT_SOCKET"] = socket.string();
    const pid_t app = bench::spawnProcess({BELLWICK_APP_PATH}, appEnv, dir / "app.log");
    const auto launched = Clock::now();
    // The socket file's appearance is the sign that the app is up.
    while (app > 0 && !fs::exists(socket) && Clock::now() - launched < 20s)
        std::this_thread::sleep_for(5ms);
    if (app <= 0 || !fs::exists(socket)) {
        // The folder is left in place on this path, so the log named in the message can still be
        // read.
        std::printf("bellwick did not come up; see %s\n", (dir / "app.log").c_str());
        if (app > 0) bench::stopProcess(app);
        services.stop();
        return;
    }
    // Past the launch and the sounds prepared ahead; the helper has gone again.
    std::this_thread::sleep_for(12s);
    // The recorder runs in this process, so the variable has to be set here, before it connects,
    // for it to reach the private sound server.
    setenv("PULSE_SERVER", services.pulseServer.c_str(), 1);
    test::MonitorRecorder recorder("bellwick_null.monitor", 0.002);
    if (!recorder.start()) {
        std::printf("cannot record bellwick_null.monitor\n");
        bench::stopProcess(app);
        services.stop();
        return;
    }
    // The decoded tone gives the clip's length in frames and the quiet lead before its first
    // sample above the threshold. Both feed the clip-end sum in hookRun().
    const auto decoded = test::leftChannel(decodeAudioFile(tone)->samples);
    const std::size_t lead = test::firstAbove(decoded, bench::soundLevel).value_or(0);
    // Reference speech for each name, in the order of `projects`, so one index serves both. It is
    // made from the same kind of event line, for hookRun() to look for in the recording.
    std::vector<std::vector<double>> words;
    for (const char* project : projects) {
        AgentEventContext context;
        context.project = project;
        words.push_back(test::leftChannel(helper.speak(spokenEventLine(context))->samples));
    }
    // Names of their own for the runs after a quiet spell.
    AgentEventContext quiet;
    // This name and the next one are not in `projects`, so each is new to the app when its single
    // run comes.
    quiet.project = "my-api_v2";
    const auto quietWords = test::leftChannel(helper.speak(spokenEventLine(quiet))->samples);
    AgentEventContext quiet2;
    quiet2.project = "other-thing";
    const auto quietWords2 = test::leftChannel(helper.speak(spokenEventLine(quiet2))->samples);
    std::printf("\nhook start to the first sample at the null sink\n");
    const char* rounds[] = {"the first after the launch and 12 s of quiet, a new name",
                            "back to back, each name new", "back to back, each name again",
                            "after 12 s quiet, a new name (the helper starts again)"};
    // The order matters: the second round speaks the names for the first time and the third
    // repeats them. Above ten runs, names already repeat within the second round.
    for (int round = 0; round < 4; ++round) {
        Timings t;
        const bool afterQuiet = round == 0 || round == 3;
        if (round == 3) std::this_thread::sleep_for(12s);
        for (int i = 0; i < (afterQuiet ? 1 : runs); ++i) {
            // Without the wait, the tail of the previous name could be taken for this run's clip.
            bench::waitForSilence(recorder, 300ms, 10s);
            const auto n = std::size_t(i) % std::size(projects);
            if (!hookRun(recorder, hookEnv, dir / "hook.log",
                         afterQuiet ? (round == 3 ? quiet2 : quiet).project.c_str() : projects[n],
                         afterQuiet ? (round == 3 ? quietWords2 : quietWords) : words[n], lead,
                         decoded.size(), t))
                std::printf("  a run was not heard\n");
        }
        std::printf("  %s\n", rounds[round]);
        bench::report("    to the clip", t.toClip);
        bench::report("    to the name", t.toName);
        bench::report("    name start - clip end", t.gap);
    }
    std::printf("goal: the name starts within 50 ms of the clip's end\n");
    // The app stops before the bus and the sound server it uses, and the folder holding its files
    // goes last.
    bench::stopProcess(app);
    services.stop();
    fs::remove_all(dir);
}

int body(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    test::TempDir dir;
    const auto tone = dir / "tone.wav";
    if (!test::makeTone(tone, 440, 0.6)) return 1;
    DecoderProcess helper(std::filesystem::path(BELLWICK_BUILD_DIR) /
                          "libexec/bellwick/bellwick-decode");
    // Starts the helper and makes it decode once, so the baseline below includes decoding but not
    // the speech engine. No line may be spoken before that reading.
    if (!helper.decode(tone)) return 1;
    const long idle = residentKb(helper.pid());

    const char* projects[] = {"bellwick", "api-server", "dotfiles", "web-app", "billing",
                              "docs",     "backend",    "frontend", "mobile",  "infra"};
    std::vector<double> later;
    double first = 0;
    // Three rounds of ten make 30 lines. The first goes to `first`, since it includes loading the
    // engine, and the other 29 to `later`. The last round gives the context a host as well.
    for (int round = 0; round < 3; ++round)
        for (const char* project : projects) {
            AgentEventContext context;
            context.project = project;
            context.host = round == 2 ? "build-box" : "";
            const auto start = Clock::now();
            if (!helper.speak(spokenEventLine(context))) return 1;
            const double ms = msSince(start);
            // Zero means no line has been timed yet.
            if (first == 0)
                first = ms;
            else
                later.push_back(ms);
        }
    const long loaded = residentKb(helper.pid());
    std::sort(later.begin(), later.end());
    std::printf(
        "helper resident memory: %ld kB decoding only, %ld kB with the speech engine: "
        "+%.1f MB (goal <= +10 MB; the app itself and an idle helper pay nothing)\n",
        idle, loaded, double(loaded - idle) / 1024.0);
    // With 29 sorted entries, index 14 is the true middle.
    std::printf("first line (engine loaded): %.1f ms; later lines: median %.1f ms, max %.1f ms\n",
                first, later[later.size() / 2], later.back());
    wholeWay(helper, tone, runs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench::guardedMain(argc, argv, body); }

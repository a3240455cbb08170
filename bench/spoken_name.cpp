// The spoken project name in the decoding helper: what the speech engine adds to the helper's
// resident memory (loaded on the first line only) and how long the first and later lines take
// to make.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "GuardedMain.h"
#include "agents/SpokenName.h"
#include "platform/linux/audio/DecoderProcess.h"
#include "support/TempDir.h"
#include "support/ToneFiles.h"

namespace {

using namespace bellwick;
using Clock = std::chrono::steady_clock;

long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 12, '\n');
    }
    return -1;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int body(int, char**) {
    test::TempDir dir;
    const auto tone = dir / "tone.wav";
    if (!test::makeTone(tone, 440, 0.6)) return 1;
    DecoderProcess helper(std::filesystem::path(BELLWICK_BUILD_DIR) /
                          "libexec/bellwick/bellwick-decode");
    if (!helper.decode(tone)) return 1;
    const long idle = residentKb(helper.pid());

    const char* projects[] = {"bellwick", "api-server", "dotfiles", "web-app", "billing",
                              "docs",     "backend",    "frontend", "mobile",  "infra"};
    std::vector<double> later;
    double first = 0;
    for (int round = 0; round < 3; ++round)
        for (const char* project : projects) {
            AgentEventContext context;
            context.project = project;
            context.host = round == 2 ? "build-box" : "";
            const auto start = Clock::now();
            if (!helper.speak(spokenEventLine(context))) return 1;
            const double ms = msSince(start);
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
    std::printf("first line (engine loaded): %.1f ms; later lines: median %.1f ms, max %.1f ms\n",
                first, later[later.size() / 2], later.back());
    std::printf(
        "clip and words are played as one stream, so nothing is added between them; the "
        "line is made before the clip starts, in the times above\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench::guardedMain(argc, argv, body); }

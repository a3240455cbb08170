#pragma once

// Timing a sound at the null sink's monitor, as the benchmarks that start something and wait
// for its first sound do.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchProcesses.h"
#include "Units.h"
#include "support/MonitorRecorder.h"

namespace bellwick::bench {

constexpr int soundLevel = 200;  // of 32767: what counts as sound at the monitor

inline double milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One line: median, p90, min, max and the count.
inline void report(const char* what, const std::vector<double>& v, int width = 40) {
    if (v.empty()) {
        std::printf("  %-*s no samples\n", width, what);
        return;
    }
    std::printf("  %-*s median %7.2f ms  p90 %7.2f  min %7.2f  max %7.2f  (n=%zu)\n", width, what,
                percentile(v, 0.5), percentile(v, 0.9), percentile(v, 0.0), percentile(v, 1.0),
                v.size());
}

// True once nothing above the level has arrived for `quiet`.
inline bool waitForSilence(test::MonitorRecorder& recorder, std::chrono::milliseconds quiet,
                           std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto mark = recorder.mark();
        std::this_thread::sleep_for(quiet);
        if (!recorder.firstSoundAfter(mark, soundLevel)) return true;
    }
    return false;
}

// Starts the program and measures alike whatever plays: start to the first sound at the sink,
// none when nothing was heard within 3 s.
inline std::optional<double> startToSound(test::MonitorRecorder& recorder,
                                          const std::vector<std::string>& argv,
                                          const Environment& env, const std::filesystem::path& log,
                                          const std::string* input = nullptr) {
    using namespace std::chrono_literals;
    const auto mark = recorder.mark();
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = spawnProcess(argv, env, log, input);
    if (child <= 0) return std::nullopt;
    std::optional<double> heard;
    while (std::chrono::steady_clock::now() - started < 3s && !heard) {
        if (recorder.firstSoundAfter(mark, soundLevel)) {
            // The estimate to the sample needs the fragments that follow.
            std::this_thread::sleep_for(400ms);
            if (auto at = recorder.soundTimeAfter(mark, soundLevel))
                heard = milliseconds(*at - started);
            break;
        }
        std::this_thread::sleep_for(200us);
    }
    if (!waitForExit(child, 5s)) stopProcess(child, 1s);
    return heard;
}

}  // namespace bellwick::bench

// Prints how fast the audio adapter gets a sound out: the cost of a play call, the time from
// the call to the first non-silent sample at the null sink's monitor (warm and cold), decode
// speed, and memory after every built-in sound has played once. Starts a PulseAudio daemon of
// its own when PULSE_SERVER is not set.

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "Units.h"
#include "platform/linux/audio/AudioEngine.h"
#include "platform/linux/audio/FfmpegDecoder.h"
#include "support/MonitorRecorder.h"
#include "support/PulseDaemonLaunch.h"
#include "support/ToneFiles.h"

namespace fs = std::filesystem;
using namespace bellwick;
using bellwick::bench::megabytes;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// The main queue: posts run when the bench pumps it.
class PumpedQueue final : public MainQueue {
  public:
    // Only queues the task under the lock; it runs later, on whichever thread calls pump().
    void post(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // This and the two below drop their task and return an empty handle, so nothing handed to them
    // runs in this bench. Only post() leads to work being done.
    TaskHandle postAfter(Duration, std::function<void()>) override { return {}; }
    TaskHandle repeatEvery(Duration, std::function<void()>) override { return {}; }
    TaskHandle watchReadable(int, std::function<void()>) override { return {}; }
    void pump() {
        // The whole batch is swapped out under the lock and run after it is released. A task can
        // therefore post again without deadlocking on the non-recursive mutex, and what it posts
        // waits for the next pump().
        std::deque<std::function<void()>> now;
        {
            std::lock_guard lock(mutex_);
            now.swap(tasks_);
        }
        for (auto& t : now) t();
    }

  private:
    // Guards tasks_; hold it for every access.
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the samples by value, so sorting them leaves the caller's order alone.
void report(const char* what, std::vector<double> v, const char* unit = "ms") {
    if (v.empty()) {
        std::printf("%-44s no samples\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    // The index is rounded down, with no interpolation. For 40 samples the median is 0.5 * 39 =
    // 19.5, so v[19], the lower of the middle two, and p90 is 0.9 * 39 = 35.1, so v[35].
    auto at = [&](double q) {
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    };
    std::printf("%-44s median %8.3f %s  p90 %8.3f  min %8.3f  max %8.3f  (n=%zu)\n", what, at(0.5),
                unit, at(0.9), v.front(), v.back(), v.size());
}

// Polls `done` about every 100 us and pumps the queue in between, because posted tasks would not
// run otherwise. A condition that already holds returns true without pumping; false means the
// limit passed first.
bool waitFor(PumpedQueue& queue, const std::function<bool()>& done,
             std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        queue.pump();
        std::this_thread::sleep_for(100us);
    }
    return true;
}

pid_t startPulse(const fs::path& dir) {
    const auto launch = test::pulseDaemonLaunch(dir, "bellwick_null");
    std::vector<std::string> base;
    // Copied before setenv below, so the daemon's environment lacks the address meant for its
    // clients.
    for (char** e = environ; *e; ++e) base.emplace_back(*e);
    const pid_t pid = test::spawnPulseDaemon(launch, base);
    if (pid < 0) return -1;
    // Must happen before the recorder or an engine is created, so that clients in this process
    // look for this daemon.
    setenv("PULSE_SERVER", launch.address().c_str(), 1);
    // Waits up to 200 * 10 ms = 2 s for the socket.
    for (int i = 0; i < 200 && !fs::exists(launch.socket); ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);
    return pid;
}

struct Ended {
    bool done = false;
};

std::shared_ptr<AudioPlayback> play(AudioEngine& engine, const fs::path& file, float volume,
                                    const std::shared_ptr<Ended>& ended = nullptr) {
    PlayRequest request;
    request.file = file;
    request.volume = volume;
    // The callback holds its own reference to the flag, so the flag may outlive the caller's
    // pointer.
    if (ended) request.onFinished = [ended] { ended->done = true; };
    return engine.play(std::move(request));
}

// Call to first non-silent sample at the monitor, for each file in turn.
std::vector<double> firstSample(PumpedQueue& queue, AudioEngine& engine,
                                test::MonitorRecorder& recorder, const std::vector<fs::path>& files,
                                std::vector<double>* callCost) {
    std::vector<double> out;
    for (const auto& file : files) {
        // Taken before the call, so that only sound arriving from here on counts for this file.
        auto mark = recorder.mark();
        auto t0 = Clock::now();
        auto p = play(engine, file, 1.0f);
        auto t1 = Clock::now();
        // Milliseconds times 1000: the call cost is kept in microseconds, which is why it is
        // reported with the unit "us".
        if (callCost) callCost->push_back(ms(t1 - t0) * 1000.0);
        std::optional<Clock::time_point> heard;
        waitFor(
            queue, [&] { return (heard = recorder.firstSoundAfter(mark)).has_value(); }, 3000ms);
        // Uses the time the recorder gives, not the moment the polling loop noticed it. A file not
        // heard within 3 s adds no sample, so n in the report can be below the number of runs.
        if (heard) out.push_back(ms(*heard - t0));
        p->stop();
        // Let the sink fall silent again before the next run.
        std::this_thread::sleep_for(60ms);
    }
    return out;
}

// A high-water mark in kilobytes on Linux: it never goes down during the process.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main() {
    auto work = fs::temp_directory_path() / ("bellwick-bench-audio-" + std::to_string(getpid()));
    fs::create_directories(work);
    // Stays -1 when PULSE_SERVER was already set, so the end of main leaves a server started
    // elsewhere running.
    pid_t pulse = -1;
    if (!std::getenv("PULSE_SERVER")) {
        pulse = startPulse(work / "pulse");
        if (pulse < 0) {
            std::fprintf(stderr, "cannot start pulseaudio\n");
            return 1;
        }
    }
    const int runs = 40;
    auto mp3 = work / "tone3s.mp3";
    auto mp3short = work / "tone2s.mp3";
    if (!test::makeTone(mp3, 440, 3.0) || !test::makeTone(mp3short, 440, 2.0)) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    std::vector<fs::path> coldFiles;
    // Same audio under a new path for each cold run, so the clips' content cannot explain a
    // difference from the warm figures.
    for (int i = 0; i < runs; ++i) {
        auto copy = work / ("cold" + std::to_string(i) + ".mp3");
        fs::copy_file(mp3, copy);
        coldFiles.push_back(copy);
    }

    std::printf("Bellwick audio latency (%d runs each)\n", runs);
    std::vector<double> decode3, decode2;
    for (int i = 0; i < 20; ++i) {
        auto t0 = Clock::now();
        decodeAudioFile(mp3);
        auto t1 = Clock::now();
        decodeAudioFile(mp3short);
        decode3.push_back(ms(t1 - t0));
        decode2.push_back(ms(Clock::now() - t1));
    }
    report("decode, 3 s mp3", decode3);
    report("decode, 2 s mp3", decode2);

    // Lives outside both engine scopes, so it outlives each engine built on it.
    PumpedQueue queue;
    test::MonitorRecorder recorder;
    if (!recorder.start()) {
        std::fprintf(stderr, "cannot record bellwick_null.monitor\n");
        return 1;
    }
    {
        AudioEngine engine(queue);
        waitFor(
            queue, [&] { return engine.connected(); }, 5000ms);
        // Warm: the clip decoded once before.
        auto ended = std::make_shared<Ended>();
        // Volume 0 gets the clip decoded and cached without a sound the recorder could pick up.
        play(engine, mp3, 0.0f, ended);
        waitFor(
            queue, [&] { return engine.cachedClips() > 0; }, 3000ms);
        // The sink settles on its low latency with the first stream heard.
        firstSample(queue, engine, recorder, {mp3}, nullptr);
        std::vector<double> warmCall, coldCall;
        std::vector<fs::path> warmFiles(runs, mp3);
        // Warm runs go first: the cold ones bring in 40 further clips, which could push mp3 out of
        // a bounded cache.
        auto warm = firstSample(queue, engine, recorder, warmFiles, &warmCall);
        auto cold = firstSample(queue, engine, recorder, coldFiles, &coldCall);
        report("play call, warm", warmCall, "us");
        report("play call, cold", coldCall, "us");
        report("call to first sample at monitor, warm", warm);
        report("call to first sample at monitor, cold 3 s mp3", cold);
    }

    // Memory: every built-in sound once (or a generated set of the same size when the built-ins
    // have not been generated).
    std::vector<fs::path> all;
    fs::path root = fs::path(BELLWICK_SHARE_DIR) / "Sounds";
    std::error_code ec;
    // A missing directory sets ec, so the loop is skipped and the generated set below is used.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        auto ext = it->path().extension().string();
        if (ext == ".mp3" || ext == ".m4a" || ext == ".wav") all.push_back(it->path());
    }
    const char* source = "built-in sounds";
    if (all.empty()) {
        source = "generated 3 s clips (no built-ins found)";
        for (int i = 0; i < 120; ++i) {
            auto copy = work / ("set" + std::to_string(i) + ".mp3");
            fs::copy_file(mp3, copy);
            all.push_back(copy);
        }
    }
    // Already includes the peak of the latency runs above, so the final figure shows growth only
    // beyond that.
    long before = peakRssKb();
    std::size_t maxCache = 0;
    {
        AudioEngine engine(queue);
        waitFor(
            queue, [&] { return engine.connected(); }, 5000ms);
        for (const auto& file : all) {
            auto ended = std::make_shared<Ended>();
            auto p = play(engine, file, 0.0f, ended);
            auto clips = engine.cachedClips();
            auto bytes = engine.cachedBytes();
            // Goes on to the next file once the cache changes or 2 s pass. Bytes are compared as
            // well because the clip count stays level when one clip replaces another.
            if (p)
                waitFor(
                    queue,
                    [&] { return engine.cachedClips() != clips || engine.cachedBytes() != bytes; },
                    2000ms);
            maxCache = std::max(maxCache, engine.cachedBytes());
        }
        std::printf("%-44s %zu files of %s\n", "played once", all.size(), source);
        // The 16 MB is only printed text; nothing here compares the cache with it.
        std::printf("%-44s %.1f MB (bound 16 MB), largest seen %.1f MB\n",
                    "decoded-clip cache after",
                    static_cast<double>(engine.cachedBytes()) / 1048576.0,
                    static_cast<double>(maxCache) / 1048576.0);
    }
    std::printf("%-44s %.1f MB (%.1f MB before the run)\n", "peak RSS", megabytes(peakRssKb()),
                megabytes(before));

    if (pulse > 0) {
        kill(pulse, SIGTERM);
        // Waits for the daemon to exit before its directory under `work` is deleted.
        waitpid(pulse, nullptr, 0);
    }
    fs::remove_all(work, ec);
    return 0;
}

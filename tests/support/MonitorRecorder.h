#pragma once

// Records a PulseAudio source (the null sink's monitor) with small fragments, and keeps every
// sample with the time it arrived. Header-only so benchmarks can use it too.

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bellwick::test {

class MonitorRecorder {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int rate = 48000;
    static constexpr int channels = 2;

    explicit MonitorRecorder(std::string source = "bellwick_null.monitor",
                             double fragmentSeconds = 0.002)
        : source_(std::move(source)), fragment_(fragmentSeconds) {
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(loop_);
    }
    ~MonitorRecorder() {
        pa_threaded_mainloop_lock(loop_);
        if (stream_) {
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    // Connects and records; the audio that a new recorder first receives in one burst (left
    // over in the server's buffers) is thrown away. False when there is no server.
    bool start(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        const char* server = std::getenv("PULSE_SERVER");
        if (!server) return false;
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "bellwick-test-recorder");
        pa_context_connect(context_, server, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        pa_threaded_mainloop_unlock(loop_);
        auto deadline = Clock::now() + limit;
        while (state() != PA_CONTEXT_READY) {
            if (state() == PA_CONTEXT_FAILED || Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pa_threaded_mainloop_lock(loop_);
        pa_sample_spec format{PA_SAMPLE_S16LE, rate, channels};
        stream_ = pa_stream_new(context_, "monitor", &format, nullptr);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(fragment_ * rate) * channels * 2;
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        pa_stream_set_read_callback(stream_, &MonitorRecorder::readable, this);
        pa_stream_connect_record(stream_, source_.c_str(), &attr, PA_STREAM_ADJUST_LATENCY);
        pa_threaded_mainloop_unlock(loop_);
        // Stale audio arrives at once; live audio at the pace of the clock.
        auto begun = Clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            auto elapsed = std::chrono::duration<double>(Clock::now() - begun).count();
            if (Clock::now() > deadline) return false;
            if (elapsed > 0.2 && seconds() <= elapsed + 0.05) break;
            if (elapsed > 0.2) {
                begun = Clock::now();
                clear();
            }
        }
        clear();
        return true;
    }

    std::size_t mark() {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }
    double seconds() {
        std::lock_guard lock(mutex_);
        return static_cast<double>(samples_.size()) / (rate * channels);
    }
    std::vector<std::int16_t> since(std::size_t mark) {
        std::lock_guard lock(mutex_);
        if (mark >= samples_.size()) return {};
        return {samples_.begin() + static_cast<std::ptrdiff_t>(mark), samples_.end()};
    }

    // When the fragment holding the first sample above the level after the mark arrived: an
    // upper bound, at most one fragment late.
    std::optional<Clock::time_point> firstSoundAfter(std::size_t mark, int level = 200) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = mark; i < samples_.size(); ++i) {
            if (std::abs(samples_[i]) <= level) continue;
            for (auto& chunk : chunks_)
                if (chunk.end > i) return chunk.arrived;
        }
        return std::nullopt;
    }

    // When the first sample above the level after the mark was at the sink, to the sample: the
    // sink's clock is the one against which the fragments from that sample on arrived soonest,
    // so the estimate does not depend on the fragment size (which on PipeWire sets the graph's
    // quantum). Only fragments after it count: a suspended sink sends nothing, so earlier ones
    // are on another clock. Best once `settle` of sound has arrived after the sample.
    std::optional<Clock::time_point> soundTimeAfter(std::size_t mark, int level = 200,
                                                    double settle = 0.3) {
        std::lock_guard lock(mutex_);
        std::size_t loud = mark;
        while (loud < samples_.size() && std::abs(samples_[loud]) <= level) ++loud;
        if (loud >= samples_.size()) return std::nullopt;
        const auto perSecond = static_cast<double>(rate * channels);
        const auto window = static_cast<std::size_t>(settle * perSecond);
        auto at = [&](std::size_t index) {
            return std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(static_cast<double>(index) / perSecond));
        };
        std::optional<Clock::time_point> origin;
        for (const auto& chunk : chunks_) {
            if (chunk.end <= loud || chunk.end > loud + window) continue;
            const auto start = chunk.arrived - at(chunk.end);
            if (!origin || start < *origin) origin = start;
        }
        if (!origin) return std::nullopt;
        return *origin + at(loud);
    }

    bool waitForSeconds(double total, std::chrono::milliseconds limit) {
        auto deadline = Clock::now() + limit;
        while (seconds() < total) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

  private:
    struct Chunk {
        std::size_t end;
        Clock::time_point arrived;
    };

    pa_context_state_t state() {
        pa_threaded_mainloop_lock(loop_);
        auto s = pa_context_get_state(context_);
        pa_threaded_mainloop_unlock(loop_);
        return s;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        samples_.clear();
        chunks_.clear();
    }

    static void readable(pa_stream* stream, std::size_t, void* raw) {
        auto& self = *static_cast<MonitorRecorder*>(raw);
        auto now = Clock::now();
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0) return;
            if (bytes == 0) break;
            {
                std::lock_guard lock(self.mutex_);
                auto count = bytes / 2;
                if (data) {
                    auto* p = static_cast<const std::int16_t*>(data);
                    self.samples_.insert(self.samples_.end(), p, p + count);
                } else {
                    self.samples_.resize(self.samples_.size() + count, 0);  // a hole
                }
                self.chunks_.push_back({self.samples_.size(), now});
            }
            pa_stream_drop(stream);
        }
    }

    std::string source_;
    double fragment_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::vector<Chunk> chunks_;
};

// Signal helpers for recorded audio, on the left channel of interleaved stereo.
inline std::vector<double> leftChannel(const std::vector<std::int16_t>& stereo) {
    std::vector<double> out(stereo.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i];
    return out;
}

inline std::optional<std::size_t> firstAbove(const std::vector<double>& x, double level) {
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) > level) return i;
    return std::nullopt;
}

inline double rms(const std::vector<double>& x, std::size_t from, std::size_t count) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < x.size() && n < count; ++i, ++n) sum += x[i] * x[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Power of one frequency (Goertzel) over a window.
inline double tonePower(const std::vector<double>& x, std::size_t from, std::size_t count,
                        double hz) {
    double k = 2 * std::cos(2 * M_PI * hz / MonitorRecorder::rate), s1 = 0, s2 = 0;
    for (std::size_t i = from; i < x.size() && i < from + count; ++i) {
        double s = x[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / static_cast<double>(count * count);
}

// Which of two tones sounded, in the order they did, each once however long it sounded. Windows
// of 40 ms hold whole periods of both; one that holds both (a sound replacing another) counts
// for neither.
inline std::vector<std::string> tonesHeard(const std::vector<std::int16_t>& stereo, double lowHz,
                                           const std::string& low, double highHz,
                                           const std::string& high) {
    const auto left = leftChannel(stereo);
    const std::size_t window = MonitorRecorder::rate / 25;
    std::vector<std::string> heard;
    for (std::size_t from = 0; from + window <= left.size(); from += window) {
        if (rms(left, from, window) < 1000) continue;
        const double lowPower = tonePower(left, from, window, lowHz);
        const double highPower = tonePower(left, from, window, highHz);
        const std::string tone = lowPower > 20 * highPower   ? low
                                 : highPower > 20 * lowPower ? high
                                                             : "";
        if (!tone.empty() && (heard.empty() || heard.back() != tone)) heard.push_back(tone);
    }
    return heard;
}

// Best normalised correlation of b against a over lags in [-maxLag, maxLag], on count samples
// starting at aFrom in a and bFrom in b.
inline double bestCorrelation(const std::vector<double>& a, std::size_t aFrom,
                              const std::vector<double>& b, std::size_t bFrom, std::size_t count,
                              long maxLag) {
    double best = -1;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < count; ++i) {
            long j = static_cast<long>(bFrom + i) + lag;
            if (aFrom + i >= a.size() || j < 0 || static_cast<std::size_t>(j) >= b.size()) break;
            ab += a[aFrom + i] * b[static_cast<std::size_t>(j)];
            aa += a[aFrom + i] * a[aFrom + i];
            bb += b[static_cast<std::size_t>(j)] * b[static_cast<std::size_t>(j)];
        }
        if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

// Normalised correlation of count samples of a from aFrom with b from bFrom, every stride-th.
inline double correlationAt(const std::vector<double>& a, std::size_t aFrom,
                            const std::vector<double>& b, std::size_t bFrom, std::size_t count,
                            std::size_t stride = 1) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < count && aFrom + i < a.size() && bFrom + i < b.size();
         i += stride) {
        ab += a[aFrom + i] * b[bFrom + i];
        aa += a[aFrom + i] * a[aFrom + i];
        bb += b[bFrom + i] * b[bFrom + i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : -1;
}

// Where a known sound (its first 200 ms at most) begins in a recording, within `range`
// samples of `guess`, and how well it matches there.
inline std::pair<std::size_t, double> soundNear(const std::vector<double>& recorded,
                                                const std::vector<double>& sound, std::size_t guess,
                                                long range) {
    const std::size_t count = std::min<std::size_t>(sound.size(), MonitorRecorder::rate / 5);
    std::pair<std::size_t, double> best{guess, -2};
    for (long lag = -range; lag <= range; ++lag) {
        const long at = static_cast<long>(guess) + lag;
        if (at < 0) continue;
        const double c = correlationAt(sound, 0, recorded, static_cast<std::size_t>(at), count, 3);
        if (c > best.second) best = {static_cast<std::size_t>(at), c};
    }
    return best;
}

// The correlation of a's window at aFrom with the best matching stretch of b within range of
// bGuess. The whole window takes part in the search (sparsely sampled), so a periodic stretch
// cannot match at the wrong period. Robust to the monitor missing or repeating the first
// fragments of a new stream (the sink rewinds to mix it in at once).
inline double alignedCorrelation(const std::vector<double>& a, std::size_t aFrom,
                                 const std::vector<double>& b, std::size_t bGuess,
                                 std::size_t count, long range) {
    long bestStart = static_cast<long>(bGuess);
    double bestValue = -2;
    for (long lag = -range; lag <= range; ++lag) {
        long start = static_cast<long>(bGuess) + lag;
        if (start < 0) continue;
        double c = correlationAt(a, aFrom, b, static_cast<std::size_t>(start), count, 7);
        if (c > bestValue) {
            bestValue = c;
            bestStart = start;
        }
    }
    double best = -2;
    for (long start = std::max(0L, bestStart - 4); start <= bestStart + 4; ++start)
        best = std::max(best, correlationAt(a, aFrom, b, static_cast<std::size_t>(start), count));
    return best;
}

}  // namespace bellwick::test

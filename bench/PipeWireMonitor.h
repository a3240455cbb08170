#pragma once

// Records a PipeWire sink's monitor through a native capture stream, and stamps every sample
// with the server's own clock: the graph cycle that carried it began at the driver's time
// (CLOCK_MONOTONIC, the clock of std::chrono::steady_clock), and the cycle's samples follow it
// at the graph's rate. So a sample's time does not depend on when this process was woken to
// read it, nor on the size of the cycle. Header-only, so each benchmark stays one program.

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bellwick::bench {

class PipeWireMonitor {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int rate = 48000;
    static constexpr int channels = 2;

    // runtimeDir: where the server's socket "pipewire-0" is. latencyFrames: the quantum this
    // stream asks for while it runs with others; the default one leaves the graph as the
    // streams under test set it.
    PipeWireMonitor(std::string runtimeDir, std::string sink = "bellwick_null",
                    int latencyFrames = 1024)
        : runtimeDir_(std::move(runtimeDir)), sink_(std::move(sink)), latency_(latencyFrames) {}
    ~PipeWireMonitor() { stop(); }
    PipeWireMonitor(const PipeWireMonitor&) = delete;
    PipeWireMonitor& operator=(const PipeWireMonitor&) = delete;

    // Connects and waits until the stream is linked; false when there is no server or sink.
    bool start(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("bellwick-monitor", nullptr);
        if (!loop_) return false;
        auto* props = pw_properties_new(
            PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE,
            "Production", PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_TARGET_OBJECT, sink_.c_str(),
            PW_KEY_NODE_NAME, "bellwick-bench-monitor", nullptr);
        pw_properties_setf(props, PW_KEY_NODE_LATENCY, "%d/%d", latency_, rate);
        // Passive: the capture never keeps the graph running, so between sounds the sink idles
        // as on a desktop where nothing else plays, and each sound sets its own quantum.
        pw_properties_set(props, PW_KEY_NODE_PASSIVE, "true");
        // The server is found through PIPEWIRE_RUNTIME_DIR; nothing else of this process
        // speaks to PipeWire.
        setenv("PIPEWIRE_RUNTIME_DIR", runtimeDir_.c_str(), 1);
        pw_thread_loop_lock(loop_);
        if (pw_thread_loop_start(loop_) < 0) {
            pw_thread_loop_unlock(loop_);
            return false;
        }
        context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
        core_ = context_ ? pw_context_connect(context_, nullptr, 0) : nullptr;
        if (!core_) {
            pw_properties_free(props);
            pw_thread_loop_unlock(loop_);
            return false;
        }
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = &PipeWireMonitor::stateChanged;
            e.io_changed = &PipeWireMonitor::ioChanged;
            e.process = &PipeWireMonitor::process;
            return e;
        }();
        stream_ = pw_stream_new(core_, "bellwick-bench-monitor", props);
        pw_stream_add_listener(stream_, &listener_, &events, this);
        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_S16_LE;
        info.rate = rate;
        info.channels = channels;
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
        const spa_pod* params[1] = {
            spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        const int connected = pw_stream_connect(
            stream_, PW_DIRECTION_INPUT, PW_ID_ANY,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
            params, 1);
        pw_thread_loop_unlock(loop_);
        if (connected < 0) return false;
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            {
                std::lock_guard lock(mutex_);
                if (state_ == PW_STREAM_STATE_ERROR) return false;
                if (state_ == PW_STREAM_STATE_PAUSED || state_ == PW_STREAM_STATE_STREAMING)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void stop() {
        if (!loop_) return;
        pw_thread_loop_lock(loop_);
        if (stream_) pw_stream_destroy(stream_);
        stream_ = nullptr;
        if (core_) pw_core_disconnect(core_);
        core_ = nullptr;
        if (context_) pw_context_destroy(context_);
        context_ = nullptr;
        pw_thread_loop_unlock(loop_);
        pw_thread_loop_stop(loop_);
        pw_thread_loop_destroy(loop_);
        loop_ = nullptr;
    }

    // Drops what was recorded so far; marks start again from nothing.
    void clear() {
        std::lock_guard lock(mutex_);
        samples_.clear();
        cycles_.clear();
    }

    std::size_t mark() {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }

    // The server's time of the first sample above the level after the mark.
    std::optional<Clock::time_point> soundTimeAfter(std::size_t mark, int level = 200) {
        std::lock_guard lock(mutex_);
        std::size_t loud = mark;
        while (loud < samples_.size() && std::abs(samples_[loud]) <= level) ++loud;
        if (loud >= samples_.size()) return std::nullopt;
        for (const auto& cycle : cycles_) {
            if (cycle.end <= loud) continue;
            const auto frames = static_cast<double>(loud - cycle.begin) / channels;
            return cycle.start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(frames / cycle.rate));
        }
        return std::nullopt;
    }
    bool heardAfter(std::size_t mark, int level = 200) {
        return soundTimeAfter(mark, level).has_value();
    }

    // The quantum of the cycle that carried the first sample above the level after the mark.
    std::optional<int> quantumAt(std::size_t mark, int level = 200) {
        std::lock_guard lock(mutex_);
        std::size_t loud = mark;
        while (loud < samples_.size() && std::abs(samples_[loud]) <= level) ++loud;
        for (const auto& cycle : cycles_)
            if (cycle.end > loud && loud < samples_.size()) return static_cast<int>(cycle.duration);
        return std::nullopt;
    }

    // Cycles seen, and the largest gap between a cycle's start and where the one before it
    // said it would end: how far the cycle stamps stray from the samples they carry.
    struct ClockCheck {
        std::size_t cycles = 0;
        double worstGapMs = 0;
        int quantum = 0;  // of the last cycle
    };
    ClockCheck clockCheck() {
        std::lock_guard lock(mutex_);
        ClockCheck check;
        check.cycles = cycles_.size();
        for (std::size_t i = 1; i < cycles_.size(); ++i) {
            const auto& before = cycles_[i - 1];
            if (cycles_[i].position != before.position + before.duration) continue;  // a pause
            const auto due =
                before.start +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                    static_cast<double>(before.duration) / before.rate));
            const double gap =
                std::abs(std::chrono::duration<double, std::milli>(cycles_[i].start - due).count());
            if (gap > check.worstGapMs) check.worstGapMs = gap;
        }
        if (!cycles_.empty()) check.quantum = static_cast<int>(cycles_.back().duration);
        return check;
    }

  private:
    struct Cycle {
        std::size_t begin, end;  // sample indices
        Clock::time_point start;
        std::uint64_t position, duration;
        double rate;
    };

    static void stateChanged(void* raw, pw_stream_state, pw_stream_state state, const char*) {
        auto& self = *static_cast<PipeWireMonitor*>(raw);
        std::lock_guard lock(self.mutex_);
        self.state_ = state;
    }
    static void ioChanged(void* raw, std::uint32_t id, void* area, std::uint32_t) {
        auto& self = *static_cast<PipeWireMonitor*>(raw);
        if (id == SPA_IO_Position) self.position_ = static_cast<spa_io_position*>(area);
    }
    static void process(void* raw) {
        auto& self = *static_cast<PipeWireMonitor*>(raw);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self.stream_);
        if (!buffer) return;
        const spa_data& data = buffer->buffer->datas[0];
        if (data.data && data.chunk && self.position_) {
            const auto& clock = self.position_->clock;
            const auto* samples =
                static_cast<const std::int16_t*>(SPA_PTROFF(data.data, data.chunk->offset, void));
            const std::size_t count = data.chunk->size / sizeof(std::int16_t);
            std::lock_guard lock(self.mutex_);
            Cycle cycle;
            cycle.begin = self.samples_.size();
            self.samples_.insert(self.samples_.end(), samples, samples + count);
            cycle.end = self.samples_.size();
            cycle.start = Clock::time_point(std::chrono::nanoseconds(clock.nsec));
            cycle.position = clock.position;
            cycle.duration = clock.duration;
            cycle.rate = clock.rate.denom ? static_cast<double>(clock.rate.denom) /
                                                std::max<std::uint32_t>(clock.rate.num, 1)
                                          : rate;
            self.cycles_.push_back(cycle);
        }
        pw_stream_queue_buffer(self.stream_, buffer);
    }

    std::string runtimeDir_, sink_;
    int latency_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook listener_{};
    spa_io_position* position_ = nullptr;
    std::mutex mutex_;
    pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;
    std::vector<std::int16_t> samples_;
    std::vector<Cycle> cycles_;
};

}  // namespace bellwick::bench

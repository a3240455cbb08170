#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/audio/AudioClip.h"
#include "platform/linux/threads/ThreadSafety.h"

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace bellwick {

// One clip on its way to the server. Owned by whoever started it; the output keeps it alive
// while its stream exists.
struct PulseVoice {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    std::string name;
    // Both run on the loop thread with the loop locked, at most once each
    // (PulseAudioOutput::heldByCallback).
    std::function<void()> onStarted;
    std::function<void(bool natural)> onEnded;  // not after stop()

    std::size_t position = 0;  // samples written
    bool draining = false;
    bool renamed = false;  // its stream was made for another voice
    pa_stream* stream = nullptr;
};

// A PulseAudio client on its own loop thread: one context, kept connected (it reconnects with
// backoff after the server goes away), a low-latency stream per voice (or per run of voices
// that each cut off the last before it was heard); on PipeWire one more stream, corked, waits
// for the next voice.
// The output is the loop's lock as the thread-safety analysis sees it: every *Locked call
// needs a Lock from other threads; callbacks hold it already.
class BW_CAPABILITY("PulseAudio loop") PulseAudioOutput {
  public:
    // Holds the loop's lock for its scope. In the loop thread, whose callbacks hold it already,
    // it takes nothing.
    class BW_SCOPED_CAPABILITY Lock {
      public:
        explicit Lock(PulseAudioOutput& output) BW_ACQUIRE(output);
        ~Lock() BW_RELEASE();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        PulseAudioOutput& output_;
        bool taken_;
    };

    // server: as PULSE_SERVER; none uses the environment's default. sink: none plays to the
    // server's default sink.
    explicit PulseAudioOutput(std::optional<std::string> server = std::nullopt,
                              std::optional<std::string> sink = std::nullopt);
    ~PulseAudioOutput();
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    // Silences every voice, disconnects and ends the loop thread; nothing is called back after
    // it, and nothing starts. Never from the loop thread. The destructor closes too.
    void close();

    bool inLoopThread() const;
    // In a callback of the loop, which holds its lock: tells the analysis so.
    void heldByCallback() const BW_ASSERT_CAPABILITY(this) {}

    bool connectedLocked() const BW_REQUIRES(this) { return connected_; }
    int connectionsLocked() const BW_REQUIRES(this) { return connections_; }
    // Times a stream ran dry while playing, over the output's life.
    int underflowsLocked() const BW_REQUIRES(this) { return underflows_; }
    // False when no server is connected; the voice is then left untouched.
    bool startLocked(const std::shared_ptr<PulseVoice>& voice) BW_REQUIRES(this);
    // Gives `to` the stream of `from` when the server has not made that stream ready yet, so
    // nothing of `from` was heard; `from` is then silent, as after stopLocked. A burst of sounds
    // that replace each other thus keeps one stream on its way to the server, not one each:
    // a sink takes only so many, and the newest would fail among them. False when `from` is
    // already playing (or has no stream); nothing changes then.
    bool takeOverLocked(PulseVoice& from, const std::shared_ptr<PulseVoice>& to) BW_REQUIRES(this);
    // Silences the voice at once; no callback follows.
    void stopLocked(PulseVoice& voice) BW_REQUIRES(this);

  private:
    void lock() BW_ACQUIRE();
    void unlock() BW_RELEASE();

    static void contextState(pa_context* context, void* self);
    static void reconnectDue(void* self);
    static void streamState(pa_stream* stream, void* voice);
    static void streamWrite(pa_stream* stream, std::size_t bytes, void* voice);
    static void streamDrained(pa_stream* stream, int success, void* voice);
    static void streamUnderflow(pa_stream* stream, void* voice);

    void connect() BW_REQUIRES(this);
    pa_stream* newStreamLocked(const char* name, bool corked) BW_REQUIRES(this);
    void prepareSpareLocked() BW_REQUIRES(this);
    void dropSpareLocked() BW_REQUIRES(this);
    void scheduleReconnect() BW_REQUIRES(this);
    void end(PulseVoice& voice, bool natural) BW_REQUIRES(this);
    void detach(PulseVoice& voice) BW_REQUIRES(this);
    void write(PulseVoice& voice, std::size_t bytes) BW_REQUIRES(this);

    const std::optional<std::string> server_;
    const std::optional<std::string> sink_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ BW_GUARDED_BY(this) = nullptr;
    pa_time_event* reconnectTimer_ BW_GUARDED_BY(this) = nullptr;
    bool closed_ BW_GUARDED_BY(this) = false;
    bool connected_ BW_GUARDED_BY(this) = false;
    bool pipeWire_ BW_GUARDED_BY(this) = false;  // the server is pipewire-pulse
    int connections_ BW_GUARDED_BY(this) = 0;
    int underflows_ BW_GUARDED_BY(this) = 0;
    long backoffMs_ BW_GUARDED_BY(this) = 0;
    std::map<PulseVoice*, std::shared_ptr<PulseVoice>> live_ BW_GUARDED_BY(this);
    // Corked, linked, for the next sound (PipeWire only).
    pa_stream* spare_ BW_GUARDED_BY(this) = nullptr;
};

}  // namespace bellwick

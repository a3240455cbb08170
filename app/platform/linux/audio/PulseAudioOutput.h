#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/audio/AudioClip.h"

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
    // Both run on the loop thread with the loop locked, at most once each.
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
// Every *Locked call needs lock() from other threads; callbacks already hold it.
class PulseAudioOutput {
  public:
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

    void lock();
    void unlock();
    bool inLoopThread() const;

    bool connectedLocked() const { return connected_; }
    int connectionsLocked() const { return connections_; }
    // Times a stream ran dry while playing, over the output's life.
    int underflowsLocked() const { return underflows_; }
    // False when no server is connected; the voice is then left untouched.
    bool startLocked(const std::shared_ptr<PulseVoice>& voice);
    // Gives `to` the stream of `from` when the server has not made that stream ready yet, so
    // nothing of `from` was heard; `from` is then silent, as after stopLocked. A burst of sounds
    // that replace each other thus keeps one stream on its way to the server, not one each:
    // a sink takes only so many, and the newest would fail among them. False when `from` is
    // already playing (or has no stream); nothing changes then.
    bool takeOverLocked(PulseVoice& from, const std::shared_ptr<PulseVoice>& to);
    // Silences the voice at once; no callback follows.
    void stopLocked(PulseVoice& voice);

  private:
    static void contextState(pa_context* context, void* self);
    static void reconnectDue(void* self);
    static void streamState(pa_stream* stream, void* voice);
    static void streamWrite(pa_stream* stream, std::size_t bytes, void* voice);
    static void streamDrained(pa_stream* stream, int success, void* voice);
    static void streamUnderflow(pa_stream* stream, void* voice);

    void connect();
    pa_stream* newStreamLocked(const char* name, bool corked);
    void prepareSpareLocked();
    void dropSpareLocked();
    void scheduleReconnect();
    void end(PulseVoice& voice, bool natural);
    void detach(PulseVoice& voice);
    void write(PulseVoice& voice, std::size_t bytes);

    std::optional<std::string> server_;
    std::optional<std::string> sink_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_time_event* reconnectTimer_ = nullptr;
    bool closed_ = false;
    bool connected_ = false;
    bool pipeWire_ = false;  // the server is pipewire-pulse
    int connections_ = 0;
    int underflows_ = 0;
    long backoffMs_ = 0;
    std::map<PulseVoice*, std::shared_ptr<PulseVoice>> live_;
    pa_stream* spare_ = nullptr;  // corked, linked, for the next sound (PipeWire only)
};

}  // namespace bellwick

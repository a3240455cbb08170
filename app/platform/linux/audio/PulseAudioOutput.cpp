/*
 * Plays clips as libpulse streams on one threaded main loop, whose lock guards the changing state
 * here. startLocked puts a voice in live_ with a new stream or the spare one; from then on the
 * loop's callbacks find the voice by its stream, copy samples as the server asks for them and
 * drain after the last. A voice that ends, fails or is stopped goes through detach, which clears
 * the callbacks before it disconnects the stream. A lost context ends the live voices and sets a
 * timer that builds a new context.
 */
#include "platform/linux/audio/PulseAudioOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace bellwick {
namespace {

// The waits between attempts run 100, 200, 400, 800, 1600, 3200 and then 5000 ms, since 6400 is
// cut to the last value.
constexpr long firstBackoffMs = 100;
constexpr long lastBackoffMs = 5000;
constexpr std::size_t frameBytes = sizeof(std::int16_t) * AudioClip::channels;
// The graph's cycle while a sound plays on PipeWire, in frames: pipewire-pulse's smallest.
constexpr std::uint32_t pipeWireQuantum = 256;

// The product is cut to whole frames before it becomes bytes, so a buffer size never splits a
// frame.
std::uint32_t bytesFor(double seconds) {
    return static_cast<std::uint32_t>(seconds * AudioClip::rate) * frameBytes;
}

pa_proplist* applicationProperties() {
    auto* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Bellwick");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.bellwick.Bellwick");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "bellwick");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    return props;
}

// The pointer may reach into voice.name, so it holds only while the voice lives and keeps its
// name.
const char* mediaName(const PulseVoice& voice) {
    return voice.name.empty() ? "sound" : voice.name.c_str();
}

// What the server shows for a stream made ahead, or for another voice.
void renameStream(pa_stream* stream, const char* name) {
    auto* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, name);
    // Replacing changes the keys given and keeps the others, such as the media role. Dropping the
    // operation's reference does not cancel the request.
    if (auto* op = pa_stream_proplist_update(stream, PA_UPDATE_REPLACE, props, nullptr, nullptr))
        pa_operation_unref(op);
    pa_proplist_free(props);
}

// A volume of 1 or more copies the samples unchanged, so nothing is amplified. Below that the cast
// cuts toward zero: 1001 at 0.5 becomes 500, and -1001 becomes -500.
void copyScaled(const std::int16_t* from, std::int16_t* to, std::size_t count, float volume) {
    if (volume >= 1.0f) {
        std::memcpy(to, from, count * sizeof(std::int16_t));
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        to[i] = static_cast<std::int16_t>(static_cast<float>(from[i]) * volume);
}

}  // namespace

PulseAudioOutput::PulseAudioOutput(std::optional<std::string> server,
                                   std::optional<std::string> sink)
    : server_(std::move(server)), sink_(std::move(sink)) {
    loop_ = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(loop_, "bellwick-audio");
    {
        Lock lock(*this);
        connect();
    }
    pa_threaded_mainloop_start(loop_);
}

PulseAudioOutput::~PulseAudioOutput() {
    close();
    pa_threaded_mainloop_free(loop_);
}

void PulseAudioOutput::close() {
    {
        Lock lock(*this);
        if (closed_) return;
        closed_ = true;
        // From here on startLocked and takeOverLocked refuse, and prepareSpareLocked makes
        // nothing.
        connected_ = false;
        // A copy, because detach erases from live_ and would invalidate the iterator.
        auto live = live_;
        for (auto& [raw, voice] : live) detach(*voice);
        dropSpareLocked();
        auto* api = pa_threaded_mainloop_get_api(loop_);
        if (reconnectTimer_) api->time_free(reconnectTimer_);
        reconnectTimer_ = nullptr;
        if (context_) {
            // Disconnecting moves the context to its terminated state; with the callback still
            // set, contextState would schedule a reconnect during the shutdown.
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
    }
    // Stopping waits for the loop thread to finish, and that thread needs the lock to do so:
    // holding it here would deadlock.
    pa_threaded_mainloop_stop(loop_);
}

// Taken only outside the loop thread, which the analysis cannot tell.
PulseAudioOutput::Lock::Lock(PulseAudioOutput& output) BW_NO_THREAD_SAFETY_ANALYSIS
    : output_(output),
      taken_(!output.inLoopThread()) {
    if (taken_) output_.lock();
}

PulseAudioOutput::Lock::~Lock() BW_NO_THREAD_SAFETY_ANALYSIS {
    if (taken_) output_.unlock();
}

void PulseAudioOutput::lock() { pa_threaded_mainloop_lock(loop_); }
void PulseAudioOutput::unlock() { pa_threaded_mainloop_unlock(loop_); }
bool PulseAudioOutput::inLoopThread() const { return pa_threaded_mainloop_in_thread(loop_) != 0; }

void PulseAudioOutput::connect() {
    auto* props = applicationProperties();
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Bellwick", props);
    pa_proplist_free(props);
    pa_context_set_state_callback(context_, &PulseAudioOutput::contextState, this);
    // Without autospawn a missing server is a failure, answered by the timer, instead of a reason
    // for libpulse to start one.
    if (pa_context_connect(context_, server_ ? server_->c_str() : nullptr, PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0)
        scheduleReconnect();
}

void PulseAudioOutput::contextState(pa_context* context, void* raw) {
    auto& self = *static_cast<PulseAudioOutput*>(raw);
    self.heldByCallback();
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            // Known a moment after the connection, long before a sound needs it.
            auto learn = [](pa_context*, const pa_server_info* info, void* raw) {
                auto& output = *static_cast<PulseAudioOutput*>(raw);
                output.heldByCallback();
                // A failed query passes no info and counts as not PipeWire. Until the answer
                // comes, pipeWire_ keeps its former value, so a sound started before it gets the
                // buffers of the last known server.
                output.pipeWire_ =
                    info && info->server_name && std::strstr(info->server_name, "PipeWire");
                output.prepareSpareLocked();
            };
            if (auto* op = pa_context_get_server_info(context, learn, &self))
                pa_operation_unref(op);
            self.connected_ = true;
            ++self.connections_;
            self.backoffMs_ = 0;
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: {
            // Cleared before the voices end, so that an onEnded which starts another voice is
            // refused instead of using the dead context.
            self.connected_ = false;
            self.dropSpareLocked();
            // The copy keeps the iteration valid while end() erases, and keeps each voice alive
            // even if another's onEnded stops it first; end() then finds nothing left to do.
            auto live = self.live_;
            for (auto& [voice, keep] : live) self.end(*voice, false);
            self.scheduleReconnect();
            break;
        }
        default:
            break;
    }
}

void PulseAudioOutput::scheduleReconnect() {
    // A failed attempt can arrive here both from the state callback and from connect(). The
    // pending timer absorbs the second call, so the wait doubles once per attempt.
    if (reconnectTimer_) return;
    backoffMs_ = backoffMs_ == 0 ? firstBackoffMs : std::min(backoffMs_ * 2, lastBackoffMs);
    timeval due{};
    pa_gettimeofday(&due);
    pa_timeval_add(&due, static_cast<pa_usec_t>(backoffMs_) * PA_USEC_PER_MSEC);
    auto* api = pa_threaded_mainloop_get_api(loop_);
    reconnectTimer_ = api->time_new(
        api, &due,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) { reconnectDue(self); },
        this);
}

void PulseAudioOutput::reconnectDue(void* raw) {
    auto& self = *static_cast<PulseAudioOutput*>(raw);
    self.heldByCallback();
    auto* api = pa_threaded_mainloop_get_api(self.loop_);
    api->time_free(self.reconnectTimer_);
    // Cleared before connect(), whose own failure could otherwise not set the next timer.
    self.reconnectTimer_ = nullptr;
    if (self.context_) {
        pa_context_set_state_callback(self.context_, nullptr, nullptr);
        pa_context_disconnect(self.context_);
        pa_context_unref(self.context_);
        self.context_ = nullptr;
    }
    self.connect();
}

// Returns a stream whose one reference belongs to the caller, or null. It is still connecting:
// streamState hears later whether it became ready or failed.
pa_stream* PulseAudioOutput::newStreamLocked(const char* name, bool corked) {
    pa_sample_spec format{PA_SAMPLE_S16LE, AudioClip::rate, AudioClip::channels};
    auto* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, name);
    // pipewire-pulse runs the graph at the smallest quantum its streams ask for, 1024 frames
    // otherwise, and a new stream waits for the cycle: a small one while a sound plays. It
    // takes that quantum from the buffer attributes below, not from node.latency (kept for
    // other servers of the protocol).
    if (pipeWire_)
        pa_proplist_setf(props, "node.latency", "%u/%u", pipeWireQuantum, AudioClip::rate);
    auto* stream = pa_stream_new_with_proplist(context_, name, &format, nullptr, props);
    pa_proplist_free(props);
    if (!stream) return nullptr;

    // Small buffers so the first sample reaches the sink within a few milliseconds. With early
    // requests pipewire-pulse sizes the quantum to the minimum request, so the buffer can stay
    // deep: it refills a stream only once per cycle, without the real-time priority a native
    // client has, and a loaded machine would starve a shallow one (a whole clip is at hand, so
    // depth costs no start-up time).
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = bytesFor(pipeWire_ ? 0.100 : 0.040);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq =
        pipeWire_ ? pipeWireQuantum * static_cast<std::uint32_t>(frameBytes) : bytesFor(0.010);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    auto flags =
        (pipeWire_ ? PA_STREAM_EARLY_REQUESTS : PA_STREAM_ADJUST_LATENCY) | PA_STREAM_START_UNMUTED;
    if (corked) flags |= PA_STREAM_START_CORKED;
    // This can already run inside the connect call below, before the stream is in spare_ or live_;
    // streamState ignores a stream it finds in neither.
    pa_stream_set_state_callback(stream, &PulseAudioOutput::streamState, this);
    if (pa_stream_connect_playback(stream, sink_ ? sink_->c_str() : nullptr, &attr,
                                   static_cast<pa_stream_flags_t>(flags), nullptr, nullptr) < 0) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        return nullptr;
    }
    return stream;
}

// On PipeWire a new stream waits for the session manager to link it before its first cycle
// (some 30 ms); a stream linked ahead and corked starts at the next one. Corked, it runs
// nothing, so the sink still suspends and the server sleeps. PulseAudio keeps its sink
// running for a corked stream, so it gets none.
void PulseAudioOutput::prepareSpareLocked() {
    if (!pipeWire_ || !connected_ || spare_) return;
    // The name is a placeholder, which startLocked replaces with the voice's own.
    spare_ = newStreamLocked("Bellwick", true);
}

void PulseAudioOutput::dropSpareLocked() {
    if (!spare_) return;
    pa_stream_set_state_callback(spare_, nullptr, nullptr);
    pa_stream_disconnect(spare_);
    pa_stream_unref(spare_);
    spare_ = nullptr;
}

bool PulseAudioOutput::startLocked(const std::shared_ptr<PulseVoice>& voice) {
    if (!connected_ || !voice->clip) return false;
    const char* name = mediaName(*voice);
    // A spare that is still connecting stays where it is, and this voice gets an ordinary stream.
    const bool spare = spare_ && pa_stream_get_state(spare_) == PA_STREAM_READY;
    auto* stream = spare ? std::exchange(spare_, nullptr) : newStreamLocked(name, false);
    if (!stream) return false;
    voice->stream = stream;
    voice->position = 0;
    voice->draining = false;
    live_[voice.get()] = voice;
    pa_stream_set_write_callback(stream, &PulseAudioOutput::streamWrite, this);
    pa_stream_set_underflow_callback(stream, &PulseAudioOutput::streamUnderflow, this);
    if (spare) {
        renameStream(stream, name);
        // The spare had no write callback when the server first asked for data, so the buffer is
        // filled by hand, and before uncorking, so that samples are there for the first cycle.
        write(*voice, pa_stream_writable_size(stream));
        if (auto* op = pa_stream_cork(stream, 0, nullptr, nullptr)) pa_operation_unref(op);
        // The spare became ready earlier and streamState will not report it again, so onStarted
        // runs here, on the caller's thread and before startLocked returns.
        if (auto started = std::exchange(voice->onStarted, {})) started();
    }
    return true;
}

bool PulseAudioOutput::takeOverLocked(PulseVoice& from, const std::shared_ptr<PulseVoice>& to) {
    if (!connected_ || !to->clip || !from.stream || !live_.count(&from) ||
        pa_stream_get_state(from.stream) != PA_STREAM_CREATING)
        return false;
    to->stream = std::exchange(from.stream, nullptr);
    to->position = 0;
    to->draining = false;
    // The flag outlives a chain of takeovers: when a stream made for "a" passes to "b" and then to
    // another "b", the last two names match, but the stream still carries "a".
    to->renamed = from.renamed || to->name != from.name;
    // The stream's callbacks need no change: they carry the output, and findVoice now leads from
    // the stream to the new voice.
    live_[to.get()] = to;
    from.onStarted = {};
    from.onEnded = {};
    live_.erase(&from);  // may be its last owner
    return true;
}

void PulseAudioOutput::stopLocked(PulseVoice& voice) {
    detach(voice);
    prepareSpareLocked();
}

static PulseVoice* findVoice(const std::map<PulseVoice*, std::shared_ptr<PulseVoice>>& live,
                             pa_stream* stream) {
    for (auto& [raw, voice] : live)
        if (raw->stream == stream) return raw;
    return nullptr;
}

void PulseAudioOutput::streamState(pa_stream* stream, void* raw) {
    auto& self = *static_cast<PulseAudioOutput*>(raw);
    self.heldByCallback();
    if (stream == self.spare_) {
        // No replacement is made here; the next voice that is stopped or plays to its end asks for
        // one.
        if (pa_stream_get_state(stream) == PA_STREAM_FAILED) self.dropSpareLocked();
        return;
    }
    auto* voice = findVoice(self.live_, stream);
    if (!voice) return;
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // A stream's properties can be updated only once it is ready, so a rename owed since
            // takeOverLocked waits until now.
            if (std::exchange(voice->renamed, false)) renameStream(stream, mediaName(*voice));
            if (auto started = std::exchange(voice->onStarted, {})) started();
            break;
        case PA_STREAM_FAILED:
            self.end(*voice, false);
            break;
        default:
            break;
    }
}

void PulseAudioOutput::streamWrite(pa_stream* stream, std::size_t bytes, void* raw) {
    auto& self = *static_cast<PulseAudioOutput*>(raw);
    self.heldByCallback();
    if (auto* voice = findVoice(self.live_, stream)) self.write(*voice, bytes);
}

void PulseAudioOutput::streamUnderflow(pa_stream* stream, void* raw) {
    auto& self = *static_cast<PulseAudioOutput*>(raw);
    self.heldByCallback();
    // The end of a clip drains the stream: only a voice with samples left ran dry.
    if (auto* voice = findVoice(self.live_, stream); voice && !voice->draining) ++self.underflows_;
}

void PulseAudioOutput::streamDrained(pa_stream* stream, int success, void* raw) {
    auto& self = *static_cast<PulseAudioOutput*>(raw);
    self.heldByCallback();
    auto* voice = findVoice(self.live_, stream);
    // A natural end means that the server has played what was written, not merely that the last
    // sample was handed over.
    if (voice && success) self.end(*voice, true);
}

// Fills up to the given number of bytes, in several rounds if libpulse hands out smaller blocks.
// The position counts single samples, not frames or bytes.
void PulseAudioOutput::write(PulseVoice& voice, std::size_t bytes) {
    const auto& samples = voice.clip->samples;
    while (bytes >= frameBytes && voice.position < samples.size()) {
        std::size_t left = (samples.size() - voice.position) * sizeof(std::int16_t);
        std::size_t n = std::min(bytes, left);
        void* data = nullptr;
        if (pa_stream_begin_write(voice.stream, &data, &n) < 0 || !data) return;
        // libpulse may change n, so it is bounded again and cut to whole frames: with frames of 4
        // bytes, 10 becomes 8.
        n = std::min({n, bytes, left}) / frameBytes * frameBytes;
        if (n == 0) {
            pa_stream_cancel_write(voice.stream);
            break;
        }
        copyScaled(samples.data() + voice.position, static_cast<std::int16_t*>(data),
                   n / sizeof(std::int16_t), voice.volume);
        if (pa_stream_write(voice.stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        voice.position += n / sizeof(std::int16_t);
        bytes -= n;
    }
    // Requests can go on after the last sample, and the flag keeps the drain to one. An empty clip
    // comes straight here and ends naturally.
    if (voice.position >= samples.size() && !voice.draining) {
        voice.draining = true;
        if (auto* op = pa_stream_drain(voice.stream, &PulseAudioOutput::streamDrained, this))
            pa_operation_unref(op);
    }
}

void PulseAudioOutput::end(PulseVoice& voice, bool natural) {
    // Detaching drops the reference in live_ and clears onEnded, so both are taken out first.
    auto keep = live_.count(&voice) ? live_[&voice] : nullptr;
    auto ended = std::exchange(voice.onEnded, {});
    detach(voice);
    if (natural) prepareSpareLocked();
    // Called last, when the voice is already out of live_, so the callback may start or stop
    // voices itself.
    if (ended) ended(natural);
}

// Harmless to repeat: a second call finds no stream and nothing to erase. Clearing the callbacks
// first keeps the disconnection from calling back into streamState.
void PulseAudioOutput::detach(PulseVoice& voice) {
    voice.onStarted = {};
    voice.onEnded = {};
    if (voice.stream) {
        pa_stream_set_state_callback(voice.stream, nullptr, nullptr);
        pa_stream_set_write_callback(voice.stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(voice.stream, nullptr, nullptr);
        pa_stream_disconnect(voice.stream);
        pa_stream_unref(voice.stream);
        voice.stream = nullptr;
    }
    // This may destroy the voice, so nothing touches it afterwards.
    live_.erase(&voice);
}

}  // namespace bellwick

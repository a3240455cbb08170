#pragma once

// The playback streams a PulseAudio server holds, followed through its events: how many it
// made and how many it held at once. A stream the server refused is in neither.

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace bellwick::bench {

class SinkInputCounter {
  public:
    struct Figures {
        int made = 0;
        int mostAtOnce = 0;
    };

    // Returns once the server sends its events, or after a few seconds without them.
    explicit SinkInputCounter(const std::string& server) {
        loop_ = pa_threaded_mainloop_new();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "bellwick-bench");
        pa_context_set_state_callback(context_, &SinkInputCounter::stateChanged, this);
        pa_context_set_subscribe_callback(context_, &SinkInputCounter::event, this);
        pa_context_connect(context_, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr);
        pa_threaded_mainloop_start(loop_);
        for (int i = 0; i < 500 && !subscribed(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~SinkInputCounter() {
        pa_threaded_mainloop_lock(loop_);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    SinkInputCounter(const SinkInputCounter&) = delete;
    SinkInputCounter& operator=(const SinkInputCounter&) = delete;

    bool subscribed() {
        pa_threaded_mainloop_lock(loop_);
        bool result = subscribed_;
        pa_threaded_mainloop_unlock(loop_);
        return result;
    }
    // Since the last restart; the streams held then count towards the most at once.
    Figures figures() {
        pa_threaded_mainloop_lock(loop_);
        Figures result = figures_;
        pa_threaded_mainloop_unlock(loop_);
        return result;
    }
    void restart() {
        pa_threaded_mainloop_lock(loop_);
        figures_ = {0, held_};
        pa_threaded_mainloop_unlock(loop_);
    }

  private:
    static void stateChanged(pa_context* context, void* raw) {
        if (pa_context_get_state(context) != PA_CONTEXT_READY) return;
        auto done = [](pa_context*, int success, void* raw) {
            static_cast<SinkInputCounter*>(raw)->subscribed_ = success != 0;
        };
        if (auto* op = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, done, raw))
            pa_operation_unref(op);
    }
    static void event(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* raw) {
        auto& self = *static_cast<SinkInputCounter*>(raw);
        switch (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) {
            case PA_SUBSCRIPTION_EVENT_NEW:
                ++self.held_;
                ++self.figures_.made;
                self.figures_.mostAtOnce = std::max(self.figures_.mostAtOnce, self.held_);
                break;
            case PA_SUBSCRIPTION_EVENT_REMOVE:
                self.held_ = std::max(0, self.held_ - 1);
                break;
            default:
                break;
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool subscribed_ = false;
    int held_ = 0;
    Figures figures_;
};

}  // namespace bellwick::bench

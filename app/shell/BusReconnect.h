#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Log.h"
#include "platform/MainQueue.h"

namespace bellwick {

// The way back after the session bus went away: one attempt after another, further apart each
// time, for a minute from the loss at most. An attempt connects again and rejoins (takes the
// name again, registers what was registered) and tells whether that worked, is worth trying
// again, or can never work; then the app gives up rather than run deaf. Each step is logged.
// Main thread.
class BusReconnect {
  public:
    enum class Outcome { done, later, never };
    struct Attempt {
        Outcome outcome = Outcome::done;
        std::string why;  // of an attempt that did not work
    };
    // The waits before the attempts: 0.25 s, doubling to 8 s, then 15 s apart.
    static constexpr Duration firstWait = std::chrono::milliseconds(250);
    static constexpr Duration longestWait = std::chrono::seconds(15);
    static constexpr Duration giveUpAfter = std::chrono::seconds(60);

    BusReconnect(MainQueue& queue, Log& log, std::function<Attempt()> attempt,
                 std::function<void()> giveUp);
    ~BusReconnect();
    BusReconnect(const BusReconnect&) = delete;
    BusReconnect& operator=(const BusReconnect&) = delete;

    // The bus went away: the attempts begin, unless they already run.
    void lost(std::string_view why);
    bool reconnecting() const { return static_cast<bool>(next_) || trying_; }

  private:
    void schedule(Duration wait);
    void tryNow();

    MainQueue& queue_;
    Log& log_;
    std::function<Attempt()> attempt_;
    std::function<void()> giveUp_;
    TaskHandle next_;
    Duration waited_{};  // since the loss
    Duration wait_{};    // before the next attempt
    int attempts_ = 0;
    bool trying_ = false;  // an attempt runs: what it closes on its way is no new loss
};

}  // namespace bellwick

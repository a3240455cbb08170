/*
 * Retries a lost bus connection through delayed tasks on the main queue. A loss resets the
 * counters and schedules the first attempt; each attempt then ends the series, gives up, or
 * schedules the next one after a longer wait.
 */
#include "shell/BusReconnect.h"

#include <algorithm>
#include <cstdio>

namespace bellwick {
namespace {

std::string inWords(Duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", toSeconds(d));
    return text;
}

}  // namespace

BusReconnect::BusReconnect(MainQueue& queue, Log& log, std::function<Attempt()> attempt,
                           std::function<void()> giveUp)
    : queue_(queue), log_(log), attempt_(std::move(attempt)), giveUp_(std::move(giveUp)) {}

BusReconnect::~BusReconnect() { next_.cancel(); }

void BusReconnect::lost(std::string_view why) {
    // Also true while an attempt runs, so a loss reported from inside one does not reset the
    // counters.
    if (reconnecting()) return;
    log_.write("Bellwick: lost the session bus (" + std::string(why) + "); reconnecting");
    waited_ = {};
    attempts_ = 0;
    wait_ = firstWait;
    schedule(wait_);
}

void BusReconnect::schedule(Duration wait) {
    // The task dies with this object: the destructor cancels it.
    next_ = queue_.postAfter(wait, [this] { tryNow(); });
}

void BusReconnect::tryNow() {
    // This task has fired, so its handle is dropped; otherwise reconnecting() could stay true
    // after a success.
    next_ = {};
    ++attempts_;
    trying_ = true;
    const Attempt attempt = attempt_();
    trying_ = false;
    if (attempt.outcome == Outcome::done) {
        log_.write("Bellwick: back on the session bus after " + std::to_string(attempts_) +
                   (attempts_ == 1 ? " attempt" : " attempts"));
        return;
    }
    if (attempt.outcome == Outcome::never) {
        log_.write("Bellwick: cannot rejoin the session bus (" + attempt.why +
                   "); quitting with status 1");
        giveUp_();
        return;
    }
    waited_ += wait_;
    if (waited_ >= giveUpAfter) {
        log_.write("Bellwick: the session bus has not come back in " + inWords(giveUpAfter) + " (" +
                   attempt.why + "); quitting with status 1");
        giveUp_();
        return;
    }
    // The waits run 0.25, 0.5, 1, 2, 4, 8, 15 and 15 s, 45.75 s in all. The ninth is cut from 15
    // to 14.25 s, so that the sum reaches exactly 60 s and a failure then gives up.
    wait_ = std::min(
        {wait_ * 2 > std::chrono::seconds(8) ? longestWait : wait_ * 2, giveUpAfter - waited_});
    log_.write("Bellwick: the session bus is not back yet (" + attempt.why + "); trying again in " +
               inWords(wait_));
    schedule(wait_);
}

}  // namespace bellwick

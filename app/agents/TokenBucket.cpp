/*
 * Counts tokens as a fraction and tops them up when asked, from the time passed since the last
 * refill, so no timer is needed.
 */
#include "agents/TokenBucket.h"

#include <algorithm>

namespace bellwick {

TokenBucket::TokenBucket(double burst, double perSecond, TimePoint now)
    : burst_(burst), perSecond_(perSecond), tokens_(burst), last_(now) {}

void TokenBucket::refill(TimePoint now) {
    // A time that has not moved on changes nothing, so no span is counted twice.
    if (now <= last_) return;
    tokens_ = std::min(burst_, tokens_ + toSeconds(now - last_) * perSecond_);
    last_ = now;
}

bool TokenBucket::available(TimePoint now) {
    refill(now);
    return tokens_ >= 1.0;
}

bool TokenBucket::take(TimePoint now) {
    if (!available(now)) return false;
    tokens_ -= 1.0;
    return true;
}

Duration TokenBucket::untilNext(TimePoint now) {
    if (available(now)) return Duration::zero();
    // Without a positive rate the division below has no meaning. With 0.25 tokens at 0.5 per
    // second the wait is 1.5 seconds plus one tick.
    if (perSecond_ <= 0) return Duration::max();
    // Rounded up, so that the token is surely there when the wait is over.
    return std::chrono::duration_cast<Duration>(
               std::chrono::duration<double>((1.0 - tokens_) / perSecond_)) +
           Duration(1);
}

}  // namespace bellwick

#pragma once

#include "platform/Time.h"

namespace bellwick {

// A rate with room for a burst: `burst` at once, then `perSecond` on average.
class TokenBucket {
  public:
    TokenBucket(double burst, double perSecond, TimePoint now);

    // Takes one token when there is one.
    bool take(TimePoint now);
    // True when take() would succeed now.
    bool available(TimePoint now);
    // How long until a token is there; zero when one is.
    Duration untilNext(TimePoint now);

  private:
    void refill(TimePoint now);

    double burst_;
    double perSecond_;
    double tokens_;
    TimePoint last_;
};

}  // namespace bellwick

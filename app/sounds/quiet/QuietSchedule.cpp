#include "sounds/quiet/QuietSchedule.h"

#include <algorithm>

#include "settings/SettingsStore.h"
#include "sounds/quiet/QuietHours.h"
#include "sounds/quiet/QuietPolicy.h"
#include "sounds/quiet/TimedMute.h"

namespace bellwick {
namespace {

// Quiet hours are found again at least this often: an edge on a day the clocks change for
// summer time comes an hour off the one worked out from the time of day.
constexpr std::chrono::hours longestWait{1};

double storedSeconds(WallTime time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

}  // namespace

QuietSchedule::QuietSchedule(SettingsStore& store, WallClock& wallClock, const QuietPolicy& policy,
                             DoNotDisturb* doNotDisturb)
    : store_(store), wallClock_(wallClock), policy_(policy) {
    refresh();
    storeWatch_ = store_.subscribeToChanges([this] { refresh(); });
    clockWatch_ = wallClock_.watchChanges([this] { refresh(); });
    if (doNotDisturb) doNotDisturbWatch_ = doNotDisturb->watch([this] { refresh(); });
}

QuietSchedule::~QuietSchedule() {
    wake_.cancel();
    clockWatch_.cancel();
    doNotDisturbWatch_.cancel();
}

void QuietSchedule::toggleTimedMute() {
    if (TimedMute::end(store_, wallClock_.now()))
        TimedMute::stop(store_);
    else
        TimedMute::start(store_, wallClock_.now());
}

Subscription QuietSchedule::observe(std::function<void()> observer) {
    return observers_.add([observer = std::move(observer)] { observer(); });
}

// A store write below comes back here through the store's observers: it is run once more
// after this pass instead of inside it.
void QuietSchedule::refresh() {
    if (refreshing_) {
        again_ = true;
        return;
    }
    refreshing_ = true;
    WallTime now;
    do {
        again_ = false;
        now = wallClock_.now();
        bringStoredEndInLine(now);
    } while (again_);
    refreshing_ = false;

    auto reason = policy_.quietReason(TimePoint{});
    auto end = TimedMute::end(store_, now);
    std::optional<std::string> endText;
    if (end) endText = policy_.timeText(wallClock_.local(*end));
    arm(now);
    if (reason == reason_ && endText == endText_) return;
    reason_ = std::move(reason);
    endText_ = std::move(endText);
    observers_.notify();
}

// An end that has passed is cleared, so a clock set back later does not bring it back; one
// more than an hour away is brought to an hour.
void QuietSchedule::bringStoredEndInLine(WallTime now) {
    if (store_.mutedUntil() == 0.0) return;
    auto end = TimedMute::end(store_, now);
    if (!end)
        TimedMute::stop(store_);
    else if (storedSeconds(*end) != store_.mutedUntil())
        store_.mutedUntil = storedSeconds(*end);
}

void QuietSchedule::arm(WallTime now) {
    std::optional<WallTime> next = TimedMute::end(store_, now);
    if (store_.quietHoursEnabled()) {
        const auto hours = QuietHours::of(store_.quietHoursFrom(), store_.quietHoursTo());
        const auto sinceSecond = now.time_since_epoch() % std::chrono::seconds(1);
        const WallTime edge =
            now - sinceSecond +
            std::min<std::chrono::seconds>(hours.untilNextEdge(wallClock_.local(now)), longestWait);
        next = next ? std::min(*next, edge) : edge;
    }
    if (next == armedFor_) return;
    wake_.reset();
    armedFor_ = next;
    if (next)
        wake_ = wallClock_.wakeAt(*next, [this] {
            armedFor_.reset();
            refresh();
        });
}

}  // namespace bellwick

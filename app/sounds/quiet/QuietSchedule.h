#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/DoNotDisturb.h"
#include "platform/WallClock.h"
#include "settings/Setting.h"

namespace bellwick {

class QuietPolicy;
class SettingsStore;

// Whether, and why, Bellwick is quiet now, kept up to date for the tray: at the end of the
// timed mute, at the edges of quiet hours, when the clock is set or its zone changes, and when
// Do Not Disturb or a setting changes. It also starts and ends the timed mute. The rules
// themselves read the time when they weigh a sound; this only tells the tray. Main thread
// only.
class QuietSchedule {
  public:
    QuietSchedule(SettingsStore& store, WallClock& wallClock, const QuietPolicy& policy,
                  DoNotDisturb* doNotDisturb);
    ~QuietSchedule();
    QuietSchedule(const QuietSchedule&) = delete;
    QuietSchedule& operator=(const QuietSchedule&) = delete;

    // Why every machine sound is held now ("Do Not Disturb"), or none while they play.
    const std::optional<std::string>& quietReason() const { return reason_; }
    // When the timed mute ends, as the user reads it ("14:05"), while it runs.
    const std::optional<std::string>& timedMuteEnd() const { return endText_; }
    // Starts an hour's mute, or ends the one that runs.
    void toggleTimedMute();

    // Observers hear of every change of the two above.
    Subscription observe(std::function<void()> observer);

  private:
    void refresh();
    void bringStoredEndInLine(WallTime now);
    void arm(WallTime now);

    SettingsStore& store_;
    WallClock& wallClock_;
    const QuietPolicy& policy_;
    std::optional<std::string> reason_;
    std::optional<std::string> endText_;
    std::optional<WallTime> armedFor_;
    TaskHandle wake_;
    TaskHandle clockWatch_;
    TaskHandle doNotDisturbWatch_;
    Subscription storeWatch_;
    bool refreshing_ = false;
    bool again_ = false;
    ObserverList<> observers_;
};

}  // namespace bellwick

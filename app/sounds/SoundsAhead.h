#pragma once

#include "platform/MainQueue.h"
#include "settings/Setting.h"

namespace bellwick {

class SettingsStore;
class SoundPlayer;

// Keeps the sounds that the enabled triggers play next prepared: a moment after the start
// (out of the launch's way) and again a moment after the settings last changed. Main thread
// only.
class SoundsAhead {
  public:
    static constexpr Duration delay = std::chrono::seconds(1);

    SoundsAhead(SettingsStore& store, SoundPlayer& player, MainQueue& mainQueue);
    ~SoundsAhead();
    SoundsAhead(const SoundsAhead&) = delete;
    SoundsAhead& operator=(const SoundsAhead&) = delete;

  private:
    void schedule();

    SoundPlayer& player_;
    MainQueue& mainQueue_;
    TaskHandle due_;
    Subscription changes_;
};

}  // namespace bellwick

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/MainQueue.h"
#include "settings/Setting.h"
#include "sounds/SoundUses.h"

namespace bellwick {

class SettingsStore;
class SoundLibrary;

// Removing a sound from the Sounds tab, with a while to take it back: a removed built-in is
// shown again, a deleted custom sound's file comes back from where the library kept it, and
// both return to the triggers' lists they were chosen in. Only the latest removal can be taken
// back; a new one, the end of the offer or the end of this object makes the earlier one final.
class SoundUndo {
  public:
    static constexpr Duration offerTime = std::chrono::seconds(10);

    SoundUndo(SoundLibrary& library, SettingsStore& store, MainQueue& queue);
    ~SoundUndo();
    SoundUndo(const SoundUndo&) = delete;
    SoundUndo& operator=(const SoundUndo&) = delete;

    void removeBuiltIn(std::string_view category, const std::filesystem::path& url);
    void deleteCustom(const std::filesystem::path& sound);

    // The sound that can be taken back now, and its category when it is a built-in.
    std::optional<std::filesystem::path> offered() const;
    std::string offeredCategory() const;
    // Takes the latest removal back; where the sound is now, or none when there was nothing to
    // take back or its kept file had gone. The offer ends either way.
    std::optional<std::filesystem::path> undo();
    // Makes the latest removal final now.
    void close();
    // While held (the pointer or the keyboard is on the offer), the offer does not run out; on
    // release it has its whole time again.
    void hold(bool held);

    // Told when an offer starts or ends.
    Subscription subscribe(std::function<void()> observer);

  private:
    struct Removal {
        std::filesystem::path sound;
        std::string category;                       // a built-in's; empty for a custom sound
        std::optional<std::filesystem::path> kept;  // a custom sound's file, kept aside
        SoundUses uses;
    };
    void offer(Removal removal);
    void finish();
    void startClock();

    SoundLibrary& library_;
    SettingsStore& store_;
    MainQueue& queue_;
    std::optional<Removal> pending_;
    TaskHandle expiry_;
    bool held_ = false;
    ObserverList<> observers_;
};

}  // namespace bellwick

#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "settings/PlayRule.h"

namespace bellwick {

class SettingsStore;
class SoundLibrary;

// A uniform integer in [0, bound); bound is at least one.
using RandomIndex = std::function<std::size_t(std::size_t bound)>;
RandomIndex systemRandomIndex();

struct SoundPlayerPorts {
    SettingsStore& store;
    SoundLibrary& library;
    Audio& audio;
    const Clock& clock;
    Log& log;
    RandomIndex random;  // none: the system's random source
};

// Plays the sound of a trigger: mute, one global cooldown, volume, the fallback to the
// trigger's default sounds, and one trigger sound at a time. Main thread only.
class SoundPlayer final : public SoundRequests {
  public:
    explicit SoundPlayer(SoundPlayerPorts ports);
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // The production instance; defined by the application's wiring.
    static SoundPlayer& shared();

    void playSingle(std::string_view category, std::string_view defaultKey,
                    const std::optional<std::string>& path) override;
    void playShuffle(std::string_view category, std::string_view defaultKey,
                     const std::vector<std::string>& paths) override;

    // A path other than the last one heard for the key, when there is one.
    std::string choosePath(const std::vector<std::string>& paths,
                           std::string_view defaultKey) const;

    bool isPlaying() const { return player_ != nullptr; }
    std::optional<TimePoint> lastPlayTime() const { return lastPlayTime_; }

  private:
    struct Token {
        SoundPlayer* player;
    };
    // Muted, or inside the cooldown; says which in the debug log.
    bool silenced(std::string_view category, TimePoint now) const;
    bool playOrDefault(std::string_view category, std::string_view defaultKey,
                       const std::optional<std::string>& path, TimePoint now);
    // True when the sound started.
    bool start(const std::string& path, TimePoint now, std::string_view category);

    std::shared_ptr<AudioPlayback> player_;
    std::optional<TimePoint> lastPlayTime_;  // none: the distant past
    std::map<std::string, std::string, std::less<>> lastPathByName_;
    SettingsStore& store_;
    SoundLibrary& library_;
    Audio& audio_;
    const Clock& clock_;
    Log& log_;
    RandomIndex random_;
    std::shared_ptr<Token> token_;
};

}  // namespace bellwick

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
#include "sounds/ReadySounds.h"
#include "sounds/SoundChoices.h"
#include "sounds/quiet/QuietPolicy.h"

namespace bellwick {

class SettingsStore;
class SoundLibrary;

struct SoundPlayerPorts {
    SettingsStore& store;
    SoundLibrary& library;
    Audio& audio;
    const Clock& clock;
    Log& log;
    RandomIndex random;  // none: the system's random source
    // The rules that may hold a sound back; none: mute and cooldown only.
    const QuietPolicy* quiet = nullptr;
};

// Plays the sound of a trigger: the rules that hold sounds back (mute, one global cooldown and
// the quiet rules), volume, the fallback to the trigger's default sounds, and one trigger sound
// at a time. Main thread only.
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
    void playSingle(std::string_view category, std::string_view defaultKey,
                    const std::optional<std::string>& path, const SoundOrigin& origin) override;
    void playShuffle(std::string_view category, std::string_view defaultKey,
                     const std::vector<std::string>& paths, const SoundOrigin& origin) override;
    void speakAfterNextSound(std::string line) override { spokenLine_ = std::move(line); }

    // A path other than the last one heard for the key, when there is one: the one drawn
    // ahead for the key when it still qualifies. None when no entry is usable.
    std::optional<std::string> choosePath(const SoundChoices& choices, std::string_view defaultKey);

    // Has the sound that each enabled trigger plays next made ready by the audio port, so that
    // even the first sound after a quiet spell starts at once. Shuffle picks are drawn one
    // play ahead for this. Nothing is prepared while muted.
    void prepareAhead();

    bool isPlaying() const { return player_ != nullptr; }
    std::optional<TimePoint> lastPlayTime() const { return lastPlayTime_; }

  private:
    struct Token {
        SoundPlayer* player;
    };
    bool fileExists(const std::string& path) const;
    // Held back by a rule; says which in the debug log.
    bool held(std::string_view category, std::string_view defaultKey, const SoundOrigin& origin,
              TimePoint now) const;
    bool playOrDefault(std::string_view category, std::string_view defaultKey,
                       const std::optional<std::string>& path, TimePoint now);
    // True when the sound started.
    bool start(const std::string& path, TimePoint now, std::string_view category);
    // The pick drawn ahead for the key, when it is a usable entry other than `avoid`.
    std::optional<std::string> upcoming(const SoundChoices& choices, std::string_view defaultKey,
                                        const std::string* avoid) const;
    // A uniform pick among the usable entries other than `avoid` (see draw()): the list's
    // common pick when it is not `avoid`, otherwise one of the key's own.
    std::optional<std::size_t> draw(const SoundChoices& choices, const std::string* avoid);
    // Draws the key's next pick once `used` was played or refused to start, other than `used`
    // when `avoid`. A common pick that was used is drawn anew, and the other keys of the list
    // take the new one where it is not their last sound.
    void drawNext(std::string_view defaultKey, const SoundChoices& choices, const std::string& used,
                  bool avoid);
    std::optional<std::string> nextPath(std::string_view defaultKey, SoundSelectionMode mode,
                                        const std::vector<std::string>& paths);
    void sendPrepared();

    std::shared_ptr<AudioPlayback> player_;
    std::string spokenLine_;                 // for the sound of the play call under way
    std::optional<TimePoint> lastPlayTime_;  // none: the distant past
    std::map<std::string, std::string, std::less<>> lastPathByName_;
    // The pick each key makes next, drawn a play ahead, with where it was in its list and
    // which list that was.
    struct Upcoming {
        std::string path;
        std::size_t index = 0;
        const void* list = nullptr;
    };
    std::map<std::string, Upcoming, std::less<>> upcomingByName_;
    // One pick drawn from the whole of each list, shared by every key that draws from it: the
    // keys of a long list then wait on one sound between them, not one each. A key takes it
    // unless it is the key's last sound, and draws its own then, so that each key's pick stays
    // uniform among its candidates. By the list's address, only ever compared.
    struct Common {
        std::string path;
        std::size_t index = 0;
    };
    std::map<const void*, Common> commonByList_;
    // What each enabled trigger plays next, as handed to the audio port.
    std::map<std::string, std::string, std::less<>> preparedByName_;
    std::vector<std::string> sentPrepared_;
    SettingsStore& store_;
    SoundLibrary& library_;
    Audio& audio_;
    const Clock& clock_;
    Log& log_;
    RandomIndex random_;
    std::unique_ptr<QuietPolicy> ownQuiet_;
    const QuietPolicy& quiet_;
    ReadySounds ready_;
    std::shared_ptr<Token> token_;
};

}  // namespace bellwick

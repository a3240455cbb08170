#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/Audio.h"
#include "settings/Setting.h"

namespace bellwick {

// Plays a sound on demand, regardless of mute and cooldown; one preview at a time per
// instance, independent of the trigger sounds. Failures are silent. Main thread only.
class PreviewPlayer {
  public:
    explicit PreviewPlayer(Audio& audio);
    ~PreviewPlayer();
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    void play(const std::filesystem::path& url, float volume);
    void stop();
    bool isPlaying() const { return player_ != nullptr; }
    // The file of the preview that is playing; empty when none is.
    const std::filesystem::path& playingFile() const { return playing_; }

    // Told whenever a preview starts or ends.
    Subscription subscribeToChanges(std::function<void()> observer);

  private:
    struct Token {
        PreviewPlayer* preview;
    };
    void finished(const std::shared_ptr<AudioPlayback>& which);

    Audio& audio_;
    std::shared_ptr<AudioPlayback> player_;
    std::filesystem::path playing_;
    ObserverList<> observers_;
    std::shared_ptr<Token> token_;
};

}  // namespace bellwick

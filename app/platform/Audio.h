#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bellwick {

// A sound that was accepted for playing. Stopping is immediate and idempotent; a stopped
// sound reports nothing more.
class AudioPlayback {
  public:
    virtual ~AudioPlayback() = default;
    virtual void stop() = 0;
};

struct PlayRequest {
    std::filesystem::path file;
    float volume = 1.0f;  // linear gain, 0 to 1
    // Stopped the moment this sound starts; left playing if this one turns out undecodable.
    std::shared_ptr<AudioPlayback> replaces;
    // Words spoken right after the file, as part of the same sound; empty: none. A sound whose
    // words cannot be spoken plays without them.
    std::string spokenLine;
    // Natural end, on the main queue. Also called when the sound could not be heard at all
    // because the audio server is gone, so a holder never waits forever.
    std::function<void()> onFinished;
    // The file looked like audio but did not decode; on the main queue, after play() returned.
    std::function<void()> onFailed;
};

// Plays files. play() returns at once: it only checks that the file can be audio (exists, is a
// regular, non-empty file within the size cap, with a known container signature) and leaves
// decoding to a background thread. None means the file cannot be played.
class Audio {
  public:
    virtual ~Audio() = default;
    virtual std::shared_ptr<AudioPlayback> play(PlayRequest request) = 0;
    // The files expected to play next, to be made ready in the background so that they start
    // at once; each call replaces the previous list. A port without such work ignores it.
    // By value: an implementation keeps the list.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void prepare(std::vector<std::filesystem::path> /*files*/) {}
};

}  // namespace bellwick

#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Audio.h"
#include "platform/MainQueue.h"
#include "platform/linux/audio/DecoderProcess.h"

namespace bellwick {

// The audio port on FFmpeg and PulseAudio. play() checks the file, then either starts a cached
// clip at once or hands the file to a decoding thread, which has it decoded (and its spoken
// line said) by the bellwick-decode helper; callbacks come back on the main queue. Files prepared
// ahead stay cached, so they start at once even after the helper has gone.
class AudioEngine final : public Audio {
  public:
    struct Options {
        std::optional<std::string> server;  // as PULSE_SERVER; none: the environment's
        std::optional<std::string> sink;    // none: the server's default sink
        std::size_t cacheBytes = std::size_t{16} * 1024 * 1024;
        // The decoding helper; by default the one beside the running program.
        std::filesystem::path decoder;
        // How long the helper may take over one file before it is killed and the sound fails.
        DecoderProcess::Deadline decodeDeadline = DecoderProcess::defaultDeadline;
    };

    explicit AudioEngine(MainQueue& mainQueue);
    AudioEngine(MainQueue& mainQueue, Options options);
    // Returns promptly whatever the helper does; sounds still playing are cut off, and the
    // handles may outlive the engine.
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    std::shared_ptr<AudioPlayback> play(PlayRequest request) override;
    // Decodes the files into the cache and keeps them there until the next list, when no sound
    // is waiting; the helper then goes after its idle time as usual.
    void prepare(std::vector<std::filesystem::path> files) override;

    // For tests and measurements.
    bool connected() const;
    int connections() const;
    int underflows() const;
    std::size_t cachedBytes() const;
    std::size_t cachedClips() const;

    class Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace bellwick

#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace bellwick::test {

class RecordedPlayback final : public AudioPlayback {
  public:
    void stop() override { stopped = true; }

    PlayRequest request;
    bool stopped = false;
};

// The audio port in memory: records every play, starts sounds at once (stopping what they
// replace), and lets the test decide which files fail and when sounds end.
class RecordingAudio final : public Audio {
  public:
    std::shared_ptr<AudioPlayback> play(PlayRequest request) override {
        attempts.push_back(request.file.string());
        if (refused.count(request.file.string())) return nullptr;
        auto playback = std::make_shared<RecordedPlayback>();
        bool fails = failsLater.count(request.file.string()) > 0;
        if (!fails && request.replaces) request.replaces->stop();
        playback->request = std::move(request);
        plays.push_back(playback);
        return playback;
    }

    void prepare(std::vector<std::filesystem::path> files) override {
        std::vector<std::string> list;
        list.reserve(files.size());
        for (auto& f : files) list.push_back(f.string());
        prepared.push_back(std::move(list));
    }

    // The decoder's verdict on an accepted file that is no audio after all.
    void failLater(const std::shared_ptr<RecordedPlayback>& playback) {
        if (auto failed = playback->request.onFailed) failed();
    }
    void finish(const std::shared_ptr<RecordedPlayback>& playback) {
        if (auto finished = playback->request.onFinished) finished();
    }

    std::vector<std::string> playedPaths() const {
        std::vector<std::string> out;
        for (auto& p : plays) out.push_back(p->request.file.string());
        return out;
    }
    std::shared_ptr<RecordedPlayback> last() const {
        return plays.empty() ? nullptr : plays.back();
    }

    std::set<std::string> refused;     // play() returns none
    std::set<std::string> failsLater;  // accepted; the test calls failLater()
    std::vector<std::string> attempts;
    std::vector<std::vector<std::string>> prepared;  // each list handed to prepare()
    std::vector<std::shared_ptr<RecordedPlayback>> plays;
};

}  // namespace bellwick::test

/*
 * Holds at most one playback and tells observers when it changes. play() replaces the current one,
 * and an ending comes back through finished().
 */
#include "sounds/PreviewPlayer.h"

namespace bellwick {

PreviewPlayer::PreviewPlayer(Audio& audio)
    : audio_(audio), token_(std::make_shared<Token>(Token{this})) {}

PreviewPlayer::~PreviewPlayer() {
    if (player_) player_->stop();
}

Subscription PreviewPlayer::subscribeToChanges(std::function<void()> observer) {
    return observers_.add(std::move(observer));
}

void PreviewPlayer::play(const std::filesystem::path& url, float volume) {
    if (player_) player_->stop();
    player_.reset();

    PlayRequest request;
    request.file = url;
    request.volume = volume;
    // The callbacks may outlive this object, so they hold its token weakly. The handle is filled
    // after play() returns, since the playback they must name does not exist before.
    std::weak_ptr<Token> weak = token_;
    auto handle = std::make_shared<std::weak_ptr<AudioPlayback>>();
    auto ended = [weak, handle] {
        if (auto token = weak.lock()) token->preview->finished(handle->lock());
    };
    request.onFinished = ended;
    request.onFailed = ended;
    player_ = audio_.play(std::move(request));
    *handle = player_;
    playing_ = player_ ? url : std::filesystem::path();
    observers_.notify();
}

void PreviewPlayer::stop() {
    if (!player_) return;
    player_->stop();
    player_.reset();
    playing_.clear();
    observers_.notify();
}

void PreviewPlayer::finished(const std::shared_ptr<AudioPlayback>& which) {
    // A late ending of a replaced playback must not clear the newer one.
    if (!player_ || player_ != which) return;
    player_.reset();
    playing_.clear();
    observers_.notify();
}

}  // namespace bellwick

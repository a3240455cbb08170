#include "sounds/SoundPlayer.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "settings/SettingsStore.h"
#include "sounds/SoundLibrary.h"

namespace bellwick {
namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

RandomIndex systemRandomIndex() {
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(*engine);
    };
}

SoundPlayer::SoundPlayer(SoundPlayerPorts ports)
    : store_(ports.store),
      library_(ports.library),
      audio_(ports.audio),
      clock_(ports.clock),
      log_(ports.log),
      random_(ports.random ? std::move(ports.random) : systemRandomIndex()),
      token_(std::make_shared<Token>(Token{this})) {}

SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::silenced(std::string_view category, TimePoint now) const {
    const char* reason = nullptr;
    if (store_.globalMute())
        reason = "muted";
    else if (lastPlayTime_ && toSeconds(now - *lastPlayTime_) < store_.cooldownSeconds())
        reason = "within the cooldown";
    if (!reason) return false;
    log_.debug("Bellwick: sound for " + std::string(category) + " not played: " + reason);
    return true;
}

void SoundPlayer::playSingle(std::string_view category, std::string_view defaultKey,
                             const std::optional<std::string>& path) {
    auto now = clock_.now();
    if (silenced(category, now)) return;
    playOrDefault(category, defaultKey, path, now);
}

bool SoundPlayer::playOrDefault(std::string_view category, std::string_view defaultKey,
                                const std::optional<std::string>& path, TimePoint now) {
    if (path && !path->empty() && fileExists(*path)) return start(*path, now, category);
    std::vector<std::string> candidates;
    for (auto& candidate : defaultSoundPaths(store_.resources(), defaultKey))
        if (!library_.isRemovedBuiltIn(candidate)) candidates.push_back(std::move(candidate));
    if (candidates.empty()) {
        log_.write("Bellwick: No sound file found for " + std::string(category) + "/" +
                   std::string(defaultKey));
        return false;
    }
    return start(candidates[random_(candidates.size())], now, category);
}

void SoundPlayer::playShuffle(std::string_view category, std::string_view defaultKey,
                              const std::vector<std::string>& paths) {
    // Checked before any file-system work: a flood of requests inside the cooldown stays cheap.
    auto now = clock_.now();
    if (silenced(category, now)) return;
    auto relocated = relocateSoundPaths(paths, allSoundFiles(library_.bundledSounds()));
    std::vector<std::string> usable;
    for (auto& path : relocated)
        if (!path.empty() && fileExists(path)) usable.push_back(std::move(path));
    if (usable.empty()) {
        playOrDefault(category, defaultKey, std::nullopt, now);
        return;
    }
    // Only a pick that started counts as the last one heard.
    auto chosen = choosePath(usable, defaultKey);
    if (start(chosen, now, category)) lastPathByName_[std::string(defaultKey)] = chosen;
}

std::string SoundPlayer::choosePath(const std::vector<std::string>& paths,
                                    std::string_view defaultKey) const {
    if (paths.size() == 1) return paths.front();
    std::vector<std::string> candidates;
    auto last = lastPathByName_.find(defaultKey);
    for (const auto& path : paths)
        if (last == lastPathByName_.end() || path != last->second) candidates.push_back(path);
    if (candidates.empty()) candidates = paths;
    return candidates[random_(candidates.size())];
}

bool SoundPlayer::start(const std::string& path, TimePoint now, std::string_view category) {
    const std::string failure = "Bellwick: Failed to create player for " + path;
    PlayRequest request;
    request.file = path;
    // The store keeps whatever was written; a float cannot hold every double.
    request.volume = static_cast<float>(std::clamp(store_.globalVolume(), 0.0, 1.0));
    request.replaces = player_;
    std::weak_ptr<Token> weak = token_;
    std::weak_ptr<AudioPlayback> previous = player_;
    auto previousTime = lastPlayTime_;
    auto handle = std::make_shared<std::weak_ptr<AudioPlayback>>();
    request.onFinished = [weak, handle] {
        auto token = weak.lock();
        if (token && token->player->player_ == handle->lock()) token->player->player_.reset();
    };
    // Found undecodable only after it was accepted: as if it had never started.
    request.onFailed = [weak, handle, failure, previous, previousTime] {
        auto token = weak.lock();
        if (!token) return;
        auto& self = *token->player;
        self.log_.write(failure);
        if (self.player_ && self.player_ == handle->lock()) {
            self.player_ = previous.lock();
            self.lastPlayTime_ = previousTime;
        }
    };
    auto player = audio_.play(std::move(request));
    if (!player) {
        log_.write(failure);
        return false;
    }
    log_.debug("Bellwick: sound for " + std::string(category) + ": " + path);  // why it spoke
    *handle = player;
    player_ = std::move(player);
    lastPlayTime_ = now;
    return true;
}

}  // namespace bellwick

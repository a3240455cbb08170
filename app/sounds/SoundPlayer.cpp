#include "sounds/SoundPlayer.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"
#include "sounds/SoundLibrary.h"

namespace bellwick {
namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool contains(const std::vector<std::string>& list, const std::string& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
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

void SoundPlayer::playSingle(std::string_view category, std::string_view defaultKey,
                             const std::optional<std::string>& path) {
    if (store_.globalMute()) return;
    auto now = clock_.now();
    if (lastPlayTime_ && toSeconds(now - *lastPlayTime_) < store_.cooldownSeconds()) return;

    if (path && !path->empty() && fileExists(*path)) {
        start(*path, now);
        return;
    }
    auto candidates = defaultCandidates(defaultKey);
    if (candidates.empty()) {
        log_.write("Bellwick: No sound file found for " + std::string(category) + "/" +
                   std::string(defaultKey));
        return;
    }
    auto chosen = drawDefault(candidates, defaultKey);
    upcomingByName_[std::string(defaultKey)] = candidates[random_(candidates.size())];
    advancePrepared(defaultKey, upcomingByName_[std::string(defaultKey)]);
    start(chosen, now);
}

void SoundPlayer::playShuffle(std::string_view category, std::string_view defaultKey,
                              const std::vector<std::string>& paths) {
    auto usable = usableShuffle(paths);
    if (usable.empty()) {
        playSingle(category, defaultKey, std::nullopt);
        return;
    }
    auto chosen = choosePath(usable, defaultKey);
    if (usable.size() > 1) advancePrepared(defaultKey, upcomingByName_[std::string(defaultKey)]);
    playSingle(category, defaultKey, chosen);
}

std::vector<std::string> SoundPlayer::usableShuffle(const std::vector<std::string>& paths) const {
    auto relocated = relocateSoundPaths(paths, allSoundFiles(library_.bundledSounds()));
    std::vector<std::string> usable;
    for (auto& path : relocated)
        if (!path.empty() && fileExists(path)) usable.push_back(std::move(path));
    return usable;
}

std::vector<std::string> SoundPlayer::defaultCandidates(std::string_view defaultKey) const {
    std::vector<std::string> candidates;
    for (auto& candidate : defaultSoundPaths(store_.resources(), defaultKey))
        if (!library_.isRemovedBuiltIn(candidate)) candidates.push_back(std::move(candidate));
    return candidates;
}

// The pick drawn ahead when it is still one of the candidates, a fresh one otherwise.
std::string SoundPlayer::drawDefault(const std::vector<std::string>& candidates,
                                     std::string_view defaultKey) {
    auto upcoming = upcomingByName_.find(defaultKey);
    if (upcoming != upcomingByName_.end() && contains(candidates, upcoming->second))
        return upcoming->second;
    return candidates[random_(candidates.size())];
}

std::string SoundPlayer::choosePath(const std::vector<std::string>& paths,
                                    std::string_view defaultKey) {
    if (paths.size() == 1) return paths.front();
    auto others = [&](const std::optional<std::string>& excluded) {
        std::vector<std::string> candidates;
        for (const auto& path : paths)
            if (!excluded || path != *excluded) candidates.push_back(path);
        return candidates.empty() ? paths : candidates;
    };
    auto last = lastPathByName_.find(defaultKey);
    auto candidates = others(
        last == lastPathByName_.end() ? std::nullopt : std::optional<std::string>(last->second));
    auto chosen = drawDefault(candidates, defaultKey);
    lastPathByName_[std::string(defaultKey)] = chosen;
    auto next = others(chosen);
    upcomingByName_[std::string(defaultKey)] = next[random_(next.size())];
    return chosen;
}

std::optional<std::string> SoundPlayer::nextPath(std::string_view defaultKey,
                                                 SoundSelectionMode mode,
                                                 const std::vector<std::string>& paths) {
    const std::string key(defaultKey);
    if (mode == SoundSelectionMode::shuffle) {
        auto usable = usableShuffle(paths);
        if (usable.size() == 1) return usable.front();
        if (!usable.empty()) {
            auto last = lastPathByName_.find(defaultKey);
            auto upcoming = upcomingByName_.find(defaultKey);
            bool valid = upcoming != upcomingByName_.end() && contains(usable, upcoming->second) &&
                         (last == lastPathByName_.end() || upcoming->second != last->second);
            if (!valid) {
                std::vector<std::string> candidates;
                for (const auto& path : usable)
                    if (last == lastPathByName_.end() || path != last->second)
                        candidates.push_back(path);
                if (candidates.empty()) candidates = usable;
                upcomingByName_[key] = candidates[random_(candidates.size())];
            }
            return upcomingByName_[key];
        }
    } else if (!paths.empty() && !paths.front().empty() && fileExists(paths.front())) {
        return paths.front();
    }
    auto candidates = defaultCandidates(defaultKey);
    if (candidates.empty()) return std::nullopt;
    upcomingByName_[key] = drawDefault(candidates, defaultKey);
    return upcomingByName_[key];
}

void SoundPlayer::prepareAhead() {
    preparedByName_.clear();
    if (!store_.globalMute()) {
        auto add = [this](std::string_view key, SoundSelectionMode mode, const PathList& paths) {
            if (auto next = nextPath(key, mode, paths)) preparedByName_[std::string(key)] = *next;
        };
        for (const auto& row : triggerTable()) {
            if (!(store_.*row.groupSwitch).get()) continue;
            if (row.ownSwitch && !(store_.*row.ownSwitch).get()) continue;
            add(row.defaultSoundKey, (store_.*row.mode).get(), (store_.*row.paths).get());
        }
        if (store_.batteryEnabled())
            for (const auto& threshold : store_.batteryThresholds.get())
                if (threshold.enabled)
                    add(threshold.defaultSoundKey(), threshold.customSoundMode,
                        threshold.customSoundPaths);
    }
    sendPrepared();
}

// After a play of a trigger that is prepared: its next pick replaces the one just used.
void SoundPlayer::advancePrepared(std::string_view defaultKey, const std::string& next) {
    auto prepared = preparedByName_.find(defaultKey);
    if (prepared == preparedByName_.end() || prepared->second == next) return;
    prepared->second = next;
    sendPrepared();
}

void SoundPlayer::sendPrepared() {
    std::vector<std::string> paths;
    for (const auto& [key, path] : preparedByName_)
        if (!contains(paths, path)) paths.push_back(path);
    std::sort(paths.begin(), paths.end());
    if (paths == sentPrepared_) return;
    sentPrepared_ = paths;
    audio_.prepare(std::vector<std::filesystem::path>(paths.begin(), paths.end()));
}

void SoundPlayer::start(const std::string& path, TimePoint now) {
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
        return;
    }
    *handle = player;
    player_ = std::move(player);
    lastPlayTime_ = now;
}

}  // namespace bellwick

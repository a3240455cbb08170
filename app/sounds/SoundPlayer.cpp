#include "sounds/SoundPlayer.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"
#include "sounds/SoundLibrary.h"

namespace bellwick {
namespace {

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
      ownQuiet_(ports.quiet ? nullptr : std::make_unique<QuietPolicy>(QuietPorts{ports.store})),
      quiet_(ports.quiet ? *ports.quiet : *ownQuiet_),
      token_(std::make_shared<Token>(Token{this})) {}

SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::fileExists(const std::string& path) const { return store_.files().exists(path); }

bool SoundPlayer::held(std::string_view category, std::string_view defaultKey,
                       const SoundOrigin& origin, TimePoint now) const {
    auto reason = quiet_.holdReason({category, defaultKey, origin, now, lastPlayTime_});
    if (!reason) return false;
    log_.debug("Bellwick: sound for " + std::string(category) + " not played: " + *reason);
    return true;
}

void SoundPlayer::playSingle(std::string_view category, std::string_view defaultKey,
                             const std::optional<std::string>& path) {
    playSingle(category, defaultKey, path, SoundOrigin{});
}

void SoundPlayer::playShuffle(std::string_view category, std::string_view defaultKey,
                              const std::vector<std::string>& paths) {
    playShuffle(category, defaultKey, paths, SoundOrigin{});
}

void SoundPlayer::playSingle(std::string_view category, std::string_view defaultKey,
                             const std::optional<std::string>& path, const SoundOrigin& origin) {
    auto now = clock_.now();
    if (held(category, defaultKey, origin, now)) return;
    playOrDefault(category, defaultKey, path, now);
}

bool SoundPlayer::playOrDefault(std::string_view category, std::string_view defaultKey,
                                const std::optional<std::string>& path, TimePoint now) {
    if (path && !path->empty() && fileExists(*path)) return start(*path, now, category);
    auto candidates = defaultCandidates(defaultKey);
    if (candidates.empty()) {
        log_.write("Bellwick: No sound file found for " + std::string(category) + "/" +
                   std::string(defaultKey));
        return false;
    }
    auto chosen = drawDefault(candidates, defaultKey);
    drawNext(defaultKey, candidates, std::nullopt);
    return start(chosen, now, category);
}

void SoundPlayer::playShuffle(std::string_view category, std::string_view defaultKey,
                              const std::vector<std::string>& paths, const SoundOrigin& origin) {
    // Checked before any file-system work: a flood of requests inside the cooldown stays cheap.
    auto now = clock_.now();
    if (held(category, defaultKey, origin, now)) return;
    auto usable = usableShuffle(paths);
    if (usable.empty()) {
        playOrDefault(category, defaultKey, std::nullopt, now);
        return;
    }
    // Only a pick that started counts as the last one heard; the next is drawn either way, so
    // a pick that would not start is not drawn again at once.
    auto chosen = choosePath(usable, defaultKey);
    if (usable.size() > 1) drawNext(defaultKey, usable, chosen);
    if (start(chosen, now, category)) lastPathByName_[std::string(defaultKey)] = chosen;
}

std::vector<std::string> SoundPlayer::usableShuffle(const std::vector<std::string>& paths) const {
    auto relocated =
        relocateSoundPaths(store_.files(), paths, allSoundFiles(library_.bundledSounds()));
    std::vector<std::string> usable;
    for (auto& path : relocated)
        if (!path.empty() && fileExists(path)) usable.push_back(std::move(path));
    return usable;
}

std::vector<std::string> SoundPlayer::defaultCandidates(std::string_view defaultKey) const {
    std::vector<std::string> candidates;
    for (auto& candidate : defaultSoundPaths(store_.files(), store_.resources(), defaultKey))
        if (!library_.isRemovedBuiltIn(candidate)) candidates.push_back(std::move(candidate));
    return candidates;
}

// The pick drawn ahead when it is still one of the candidates, a fresh one otherwise.
std::string SoundPlayer::drawDefault(const std::vector<std::string>& candidates,
                                     std::string_view defaultKey) const {
    auto upcoming = upcomingByName_.find(defaultKey);
    if (upcoming != upcomingByName_.end() && contains(candidates, upcoming->second))
        return upcoming->second;
    return candidates[random_(candidates.size())];
}

std::string SoundPlayer::choosePath(const std::vector<std::string>& paths,
                                    std::string_view defaultKey) const {
    if (paths.size() == 1) return paths.front();
    std::vector<std::string> candidates;
    auto last = lastPathByName_.find(defaultKey);
    for (const auto& path : paths)
        if (last == lastPathByName_.end() || path != last->second) candidates.push_back(path);
    if (candidates.empty()) candidates = paths;
    return drawDefault(candidates, defaultKey);
}

void SoundPlayer::drawNext(std::string_view defaultKey, const std::vector<std::string>& paths,
                           const std::optional<std::string>& chosen) {
    std::vector<std::string> others;
    for (const auto& path : paths)
        if (!chosen || path != *chosen) others.push_back(path);
    if (others.empty()) others = paths;
    const std::string key(defaultKey);
    upcomingByName_[key] = others[random_(others.size())];
    // A prepared trigger has its next sound prepared in place of the one just used.
    if (auto prepared = preparedByName_.find(key);
        prepared != preparedByName_.end() && prepared->second != upcomingByName_[key]) {
        prepared->second = upcomingByName_[key];
        sendPrepared();
    }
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
            if (!valid)
                drawNext(defaultKey, usable,
                         last == lastPathByName_.end() ? std::nullopt
                                                       : std::optional<std::string>(last->second));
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

void SoundPlayer::sendPrepared() {
    std::vector<std::string> paths;
    for (const auto& [key, path] : preparedByName_)
        if (!contains(paths, path)) paths.push_back(path);
    std::sort(paths.begin(), paths.end());
    if (paths == sentPrepared_) return;
    sentPrepared_ = paths;
    audio_.prepare(std::vector<std::filesystem::path>(paths.begin(), paths.end()));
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

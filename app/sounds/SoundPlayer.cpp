#include "sounds/SoundPlayer.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"
#include "sounds/SoundLibrary.h"

namespace bellwick {
namespace {

// More lists than the store holds.
constexpr std::size_t maxCommonPicks = 64;

bool contains(const std::vector<std::string>& list, const std::string& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
}

// The words asked for belong to one play call, however it ends.
struct UsedUp {
    std::string& line;
    ~UsedUp() { line.clear(); }
};

}  // namespace

SoundPlayer::SoundPlayer(SoundPlayerPorts ports)
    : store_(ports.store),
      library_(ports.library),
      audio_(ports.audio),
      clock_(ports.clock),
      log_(ports.log),
      random_(ports.random ? std::move(ports.random) : systemRandomIndex()),
      ownQuiet_(ports.quiet ? nullptr : std::make_unique<QuietPolicy>(QuietPorts{ports.store})),
      quiet_(ports.quiet ? *ports.quiet : *ownQuiet_),
      ready_(ports.store, ports.library),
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
    const UsedUp once{spokenLine_};
    auto now = clock_.now();
    if (held(category, defaultKey, origin, now)) return;
    playOrDefault(category, defaultKey, path, now);
}

bool SoundPlayer::playOrDefault(std::string_view category, std::string_view defaultKey,
                                const std::optional<std::string>& path, TimePoint now) {
    if (path && !path->empty() && fileExists(*path)) return start(*path, now, category);
    const auto candidates = ready_.defaults(defaultKey);
    auto chosen = upcoming(candidates, defaultKey, nullptr);
    if (!chosen) {
        if (auto index = draw(candidates, nullptr)) chosen = candidates.at(*index);
    }
    if (!chosen) {
        log_.write("Bellwick: No sound file found for " + std::string(category) + "/" +
                   std::string(defaultKey));
        return false;
    }
    const bool started = start(*chosen, now, category);
    drawNext(defaultKey, candidates, *chosen, false);
    return started;
}

void SoundPlayer::playShuffle(std::string_view category, std::string_view defaultKey,
                              const std::vector<std::string>& paths, const SoundOrigin& origin) {
    const UsedUp once{spokenLine_};
    // Checked before anything else: a flood of requests inside the cooldown stays cheap.
    auto now = clock_.now();
    if (held(category, defaultKey, origin, now)) return;
    const auto choices = ready_.forList(defaultKey, paths);
    auto chosen = choosePath(choices, defaultKey);
    if (!chosen) {
        playOrDefault(category, defaultKey, std::nullopt, now);
        return;
    }
    // Only a pick that started counts as the last one heard; the next is drawn either way, so
    // a pick that would not start is not drawn again at once. Drawn once the sound is on its
    // way: preparing the next one wakes the audio engine's worker.
    if (start(*chosen, now, category)) lastPathByName_[std::string(defaultKey)] = *chosen;
    drawNext(defaultKey, choices, *chosen, true);
}

std::optional<std::string> SoundPlayer::upcoming(const SoundChoices& choices,
                                                 std::string_view defaultKey,
                                                 const std::string* avoid) const {
    auto found = upcomingByName_.find(defaultKey);
    if (found == upcomingByName_.end()) return std::nullopt;
    const auto& path = found->second.path;
    if (avoid && path == *avoid) return std::nullopt;
    auto index = choices.find(path, found->second.index);
    if (!index || !choices.usable(*index)) return std::nullopt;
    return path;
}

std::optional<std::string> SoundPlayer::choosePath(const SoundChoices& choices,
                                                   std::string_view defaultKey) {
    auto last = lastPathByName_.find(defaultKey);
    const std::string* avoid = last == lastPathByName_.end() ? nullptr : &last->second;
    if (auto ahead = upcoming(choices, defaultKey, avoid)) return ahead;
    // Every usable entry may be the last one heard; the draw then takes it once more.
    auto index = draw(choices, avoid);
    if (!index) return std::nullopt;
    return choices.at(*index);
}

std::optional<std::size_t> SoundPlayer::draw(const SoundChoices& choices,
                                             const std::string* avoid) {
    // Lists made for one request leave their entries behind; forgetting every common pick
    // only means drawing them again.
    if (commonByList_.size() > maxCommonPicks) commonByList_.clear();
    auto [entry, added] = commonByList_.try_emplace(choices.paths());
    auto& common = entry->second;
    auto index = added ? std::nullopt : choices.find(common.path, common.index);
    if (!index || !choices.usable(*index)) {
        index = choices.draw(random_, nullptr);
        if (!index) {
            commonByList_.erase(entry);
            return std::nullopt;
        }
        common = {choices.at(*index), *index};
    }
    // Uniform among the others: the common pick is uniform among all, and is redrawn without
    // it exactly when it is the one to avoid.
    if (avoid && common.path == *avoid) return choices.draw(random_, avoid);
    return index;
}

void SoundPlayer::drawNext(std::string_view defaultKey, const SoundChoices& choices,
                           const std::string& used, bool avoid) {
    bool redrawn = false;
    if (auto common = commonByList_.find(choices.paths());
        common != commonByList_.end() && common->second.path == used) {
        commonByList_.erase(common);
        redrawn = true;
    }
    auto index = draw(choices, avoid ? &used : nullptr);
    if (!index) return;
    const std::string key(defaultKey);
    // The keys whose next pick changed, with the one they had.
    std::vector<std::pair<std::string, std::string>> moved{{key, {}}};
    upcomingByName_[key] = {choices.at(*index), *index, choices.paths()};
    auto common = commonByList_.find(choices.paths());
    if (redrawn && common != commonByList_.end()) {
        for (auto& [name, next] : upcomingByName_) {
            if (name == key || next.list != choices.paths() || next.path == common->second.path)
                continue;
            // The pick it had stays a fair one where the new common pick is its last sound.
            auto last = lastPathByName_.find(name);
            if (last != lastPathByName_.end() && last->second == common->second.path) continue;
            moved.emplace_back(name, std::exchange(next.path, common->second.path));
            next.index = common->second.index;
        }
    }
    // A prepared trigger has its next sound prepared in place of the one just used; another
    // in place of the pick it had, if that is what it had prepared.
    bool changed = false;
    for (const auto& [name, had] : moved) {
        auto prepared = preparedByName_.find(name);
        const auto& next = upcomingByName_[name].path;
        if (prepared == preparedByName_.end() || prepared->second == next) continue;
        if (name != key && prepared->second != had) continue;
        prepared->second = next;
        changed = true;
    }
    if (changed) sendPrepared();
}

std::optional<std::string> SoundPlayer::nextPath(std::string_view defaultKey,
                                                 SoundSelectionMode mode,
                                                 const std::vector<std::string>& paths) {
    const std::string key(defaultKey);
    if (mode == SoundSelectionMode::shuffle) {
        const auto choices = ready_.forList(defaultKey, paths);
        auto last = lastPathByName_.find(defaultKey);
        const std::string* avoid = last == lastPathByName_.end() ? nullptr : &last->second;
        if (auto ahead = upcoming(choices, defaultKey, avoid)) return ahead;
        if (auto index = draw(choices, avoid)) {
            upcomingByName_[key] = {choices.at(*index), *index, choices.paths()};
            return choices.at(*index);
        }
    } else if (!paths.empty() && !paths.front().empty() && fileExists(paths.front())) {
        return paths.front();
    }
    const auto candidates = ready_.defaults(defaultKey);
    if (auto ahead = upcoming(candidates, defaultKey, nullptr)) return ahead;
    auto index = draw(candidates, nullptr);
    if (!index) return std::nullopt;
    upcomingByName_[key] = {candidates.at(*index), *index, candidates.paths()};
    return candidates.at(*index);
}

void SoundPlayer::prepareAhead() {
    // Rebuilt from nothing, so triggers since switched off drop out. While muted the map stays
    // empty, and the empty list replaces whatever was sent before.
    preparedByName_.clear();
    if (!store_.globalMute()) {
        auto add = [this](std::string_view key, SoundSelectionMode mode, const PathList& paths) {
            if (auto next = nextPath(key, mode, paths)) preparedByName_[std::string(key)] = *next;
        };
        for (const auto& row : triggerTable()) {
            if (!(store_.*row.groupSwitch).get()) continue;
            // A row without a switch of its own depends on its group's switch alone.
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
    // Sorting takes the order of the keys out of the comparison: if two triggers merely swap their
    // files, the list is the same and nothing is sent. A file shared by several triggers appears
    // once.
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
    request.spokenLine = spokenLine_;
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

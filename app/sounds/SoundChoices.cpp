/*
 * Picks a random playable entry from a borrowed list of sound paths while looking up as few files
 * as it can. The relocating constructor records just the indexes whose path has moved; at lays
 * those over the borrowed list, and usable, find and draw read entries through it, so they work on
 * the re-pointed paths. A draw tries random positions first and checks the whole list when those
 * fail.
 */
#include "sounds/SoundChoices.h"

#include <algorithm>
#include <memory>
#include <random>

#include "settings/SoundRelocation.h"

namespace bellwick {
namespace {

// Draws by rejection before the list is walked: with most entries usable the first one
// serves, and the walk is left to lists where hardly any entry is.
constexpr int quickDraws = 8;

}  // namespace

// The engine is shared because std::function copies its callable: copies of the result advance one
// sequence instead of repeating the same numbers. A bound of 0 would wrap bound - 1 to the largest
// size_t, so draw checks for an empty list first.
RandomIndex systemRandomIndex() {
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(*engine);
    };
}

SoundChoices::SoundChoices(const Files& files, const std::vector<std::string>& paths)
    : files_(&files), paths_(&paths) {}

SoundChoices::SoundChoices(const Files& files, const std::vector<std::string>& paths,
                           const SoundRelocation& relocation)
    : SoundChoices(files, paths) {
    // Going up by index leaves moved_ sorted, which the binary search in at relies on.
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (auto place = relocation.newPlace(paths[i])) moved_.emplace_back(i, std::move(*place));
}

const std::string& SoundChoices::at(std::size_t index) const {
    auto moved = std::lower_bound(moved_.begin(), moved_.end(), index,
                                  [](const auto& entry, std::size_t i) { return entry.first < i; });
    if (moved != moved_.end() && moved->first == index) return moved->second;
    return (*paths_)[index];
}

bool SoundChoices::usable(std::size_t index) const {
    const auto& path = at(index);
    return !path.empty() && files_->exists(path);
}

// A stale hint costs a full walk, which gives the first of any duplicates.
std::optional<std::size_t> SoundChoices::find(const std::string& path, std::size_t hint) const {
    if (hint < size() && at(hint) == path) return hint;
    for (std::size_t i = 0; i < size(); ++i)
        if (at(i) == path) return i;
    return std::nullopt;
}

std::optional<std::size_t> SoundChoices::draw(const RandomIndex& random,
                                              const std::string* avoid) const {
    const auto count = size();
    if (count == 0) return std::nullopt;
    auto avoided = [&](std::size_t i) { return avoid && at(i) == *avoid; };
    // Uniform among the entries that pass, like a pick from the filtered list.
    for (int i = 0; i < quickDraws; ++i) {
        auto index = random(count);
        if (!avoided(index) && usable(index)) return index;
    }
    std::vector<std::size_t> others, same;
    for (std::size_t i = 0; i < count; ++i)
        if (usable(i)) (avoided(i) ? same : others).push_back(i);
    const auto& pool = others.empty() ? same : others;
    if (pool.empty()) return std::nullopt;
    return pool[random(pool.size())];
}

}  // namespace bellwick

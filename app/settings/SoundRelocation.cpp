/*
 * Indexes the built-in sounds by their tail below "/Sounds/" and uses that index to re-point
 * stored paths whose file is gone. A path is reduced to its tail, matched against the index, and
 * replaced only if the match lies elsewhere and the old file no longer exists.
 */
#include "settings/SoundRelocation.h"

namespace bellwick {
namespace {

constexpr std::string_view soundsSeparator = "/Sounds/";

}  // namespace

SoundRelocation::SoundRelocation(const Files& files,
                                 const std::vector<std::filesystem::path>& builtIns)
    : files_(files) {
    for (const auto& builtIn : builtIns) {
        auto path = builtIn.string();
        if (auto tail = tailBelowSounds(path)) byTail_.try_emplace(std::string(*tail), path);
    }
}

std::optional<std::string_view> SoundRelocation::tailBelowSounds(std::string_view path) {
    // Pieces are cut from the left, so "/Sounds/Sounds/x" ends in "Sounds/x", not "x".
    std::optional<std::string_view> tail;
    for (auto at = path.find(soundsSeparator); at != std::string_view::npos;
         at = path.find(soundsSeparator)) {
        // The separator goes too: "/old/Sounds/Bells/a.wav" leaves "Bells/a.wav", a view into the
        // caller's string.
        path.remove_prefix(at + soundsSeparator.size());
        tail = path;
    }
    return tail;
}

std::optional<std::string> SoundRelocation::newPlace(const std::string& path) const {
    auto tail = tailBelowSounds(path);
    if (!tail) return std::nullopt;
    auto builtIn = byTail_.find(*tail);
    // Whether the file exists matters only where the answer would differ.
    if (builtIn == byTail_.end() || builtIn->second == path || files_.exists(path))
        return std::nullopt;
    return builtIn->second;
}

std::vector<std::string> SoundRelocation::relocated(std::vector<std::string> paths) const {
    // Paths are replaced in place, so the list keeps its order and length.
    for (auto& path : paths)
        if (auto place = newPlace(path)) path = std::move(*place);
    return paths;
}

}  // namespace bellwick

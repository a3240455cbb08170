#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace bellwick {

enum class SoundSelectionMode { single, shuffle };

inline constexpr std::array<SoundSelectionMode, 2> allSoundSelectionModes{
    SoundSelectionMode::single, SoundSelectionMode::shuffle};

constexpr std::string_view rawValue(SoundSelectionMode mode) {
    return mode == SoundSelectionMode::single ? "single" : "shuffle";
}

// The mode of a list stored without one: shuffle several paths, play a lone one.
constexpr SoundSelectionMode modeForPathCount(std::size_t count) {
    return count > 1 ? SoundSelectionMode::shuffle : SoundSelectionMode::single;
}

// Exact and case-sensitive.
constexpr std::optional<SoundSelectionMode> soundSelectionMode(std::string_view raw) {
    if (raw == "single") return SoundSelectionMode::single;
    if (raw == "shuffle") return SoundSelectionMode::shuffle;
    return std::nullopt;
}

}  // namespace bellwick

#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace bellwick {

enum class SoundSelectionMode { single, shuffle };

inline constexpr std::array<SoundSelectionMode, 2> allSoundSelectionModes{
    SoundSelectionMode::single, SoundSelectionMode::shuffle};

constexpr std::string_view rawValue(SoundSelectionMode mode) {
    return mode == SoundSelectionMode::single ? "single" : "shuffle";
}

// Exact and case-sensitive.
constexpr std::optional<SoundSelectionMode> soundSelectionMode(std::string_view raw) {
    if (raw == "single") return SoundSelectionMode::single;
    if (raw == "shuffle") return SoundSelectionMode::shuffle;
    return std::nullopt;
}

}  // namespace bellwick

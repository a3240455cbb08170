#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace bellwick {

// A sound of the "Meme" folder added to a key's defaults.
struct ExtraSound {
    std::string_view name;
    std::string_view extension;
};

// The built-in sound names whose voice files serve as the default sounds of a key.
// "battery_N" (N a base-10 integer with optional sign) picks by level; other keys by table.
std::vector<std::string_view> defaultSoundNames(std::string_view key);

// The fixed "Meme" extras of a key, in order; none for most keys.
std::span<const ExtraSound> extraSounds(std::string_view key);

}  // namespace bellwick

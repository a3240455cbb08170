#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace bellwick {

inline constexpr std::uintmax_t audioFileSizeCap = std::uintmax_t{50} * 1024 * 1024;

struct AudioFileInfo {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
};

// The quick test before any decoding: a regular, non-empty file no larger than the cap whose
// first bytes carry the signature of a container we decode. Reads at most a few bytes.
std::optional<AudioFileInfo> checkAudioFile(const std::filesystem::path& file,
                                            std::uintmax_t sizeCap = audioFileSizeCap);

}  // namespace bellwick

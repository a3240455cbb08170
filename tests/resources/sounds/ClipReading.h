#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bellwick::test {

// One finished clip as a player decodes it, measured the way the generator levels it.
struct ClipReading {
    bool ok = false;
    std::string errors;
    double seconds = 0;
    // Integrated loudness (EBU R 128, LUFS); a clip shorter than one 400 ms gating block is read
    // as the clip played over and over, which is its loudness over its own length.
    double loudness = 0;
    double truePeak = 0;               // dBTP
    double leadingSilence = 0;         // seconds before the first sample above -50 dBFS
    std::vector<std::int16_t> speech;  // 16 kHz mono, for the recogniser
};

// Decodes `file` with ffmpeg; `scratch` is a folder for ffmpeg's report.
ClipReading readClip(const std::filesystem::path& file, const std::filesystem::path& scratch);

}  // namespace bellwick::test

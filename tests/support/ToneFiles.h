#pragma once

// Real, decodable audio files for adapter tests, made with ffmpeg from generated signals.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bellwick::test {

// Encodes `seconds` of a sine at hz (or, with sweep, a rising chirp from hz) into file; the
// container follows the extension (wav, mp3, m4a). False when ffmpeg is missing or fails.
inline bool makeTone(const std::filesystem::path& file, double hz, double seconds,
                     bool sweep = false, double amplitude = 0.5) {
    std::filesystem::create_directories(file.parent_path());
    std::string expr = sweep ? "sin(2*PI*(" + std::to_string(hz) + "+300*t)*t)"
                             : "sin(2*PI*" + std::to_string(hz) + "*t)";
    std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'aevalsrc=" + std::to_string(amplitude) +
        "*" + expr + ":s=48000:d=" + std::to_string(seconds) + "' -ac 2 '" + file.string() + "'";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(file);
}

inline bool haveFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

}  // namespace bellwick::test

#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "platform/linux/audio/AudioClip.h"

namespace bellwick {

// Longest stretch of a file that is decoded; the rest is left out (about 58 MB of PCM).
inline constexpr std::size_t maxDecodedFrames = std::size_t{5} * 60 * AudioClip::rate;

// Decodes the best audio stream of a wav, mp3 or MPEG-4 audio file (m4a, mp4) to 48 kHz stereo.
// Damaged packets are skipped; none when nothing at all could be decoded.
std::shared_ptr<const AudioClip> decodeAudioFile(const std::filesystem::path& file,
                                                 std::size_t maxFrames = maxDecodedFrames);

}  // namespace bellwick

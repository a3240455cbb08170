#pragma once

#include <cstddef>
#include <cstring>

namespace bellwick {

// How many leading bytes tell the containers apart.
inline constexpr std::size_t containerSignatureBytes = 12;

// The FFmpeg demuxer for a file that begins with `head` (n bytes of it): wav, mp3 or MPEG-4
// audio, the only containers decoded. None for anything else, so FFmpeg never guesses one of
// its other demuxers (playlists and concat lists among them) from a file's contents.
inline const char* audioContainerDemuxer(const unsigned char* head, std::size_t n) {
    auto is = [&](std::size_t at, const char* text) {
        return n >= at + std::strlen(text) && std::memcmp(head + at, text, std::strlen(text)) == 0;
    };
    if ((is(0, "RIFF") || is(0, "RF64")) && is(8, "WAVE")) return "wav";
    if (is(4, "ftyp")) return "mov";  // m4a, mp4
    if (is(0, "ID3")) return "mp3";   // with a tag
    // A bare MPEG audio frame: sync bits, and a layer (zero is ADTS, not MPEG audio).
    if (n >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0)
        return "mp3";
    return nullptr;
}

}  // namespace bellwick

#include "platform/linux/audio/AudioFileCheck.h"

#include <array>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace bellwick {
namespace {

bool is(const unsigned char* at, const char* text) {
    return std::memcmp(at, text, std::strlen(text)) == 0;
}

bool knownSignature(const std::array<unsigned char, 12>& h, std::size_t n) {
    if (n >= 3 && is(h.data(), "ID3")) return true;                    // mp3 with a tag
    if (n >= 2 && h[0] == 0xFF && (h[1] & 0xE0) == 0xE0) return true;  // MPEG / ADTS frame
    if (n < 12) return false;
    if ((is(h.data(), "RIFF") || is(h.data(), "RF64")) && is(h.data() + 8, "WAVE")) return true;
    if (is(h.data() + 4, "ftyp")) return true;  // m4a / mp4
    if (is(h.data(), "FORM") && (is(h.data() + 8, "AIFF") || is(h.data() + 8, "AIFC"))) return true;
    return is(h.data(), "fLaC") || is(h.data(), "OggS") || is(h.data(), "caff");
}

}  // namespace

std::optional<AudioFileInfo> checkAudioFile(const fs::path& file, std::uintmax_t sizeCap) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) return std::nullopt;
    AudioFileInfo info;
    info.size = fs::file_size(file, ec);
    if (ec || info.size == 0 || info.size > sizeCap) return std::nullopt;
    info.modified = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;

    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 12> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    auto n = static_cast<std::size_t>(in.gcount());
    if (!knownSignature(head, n)) return std::nullopt;
    return info;
}

}  // namespace bellwick

/*
 * Judges a file by its metadata first and its leading bytes last, so one of the wrong type or size
 * is never opened.
 */
#include "platform/linux/audio/AudioFileCheck.h"

#include <array>
#include <fstream>

#include "platform/linux/audio/AudioContainer.h"

namespace fs = std::filesystem;

namespace bellwick {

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
    std::array<unsigned char, containerSignatureBytes> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    // An open that failed counts zero bytes and a very short file only a few; just the bytes
    // really read are judged.
    auto n = static_cast<std::size_t>(in.gcount());
    if (!audioContainerDemuxer(head.data(), n)) return std::nullopt;
    return info;
}

}  // namespace bellwick

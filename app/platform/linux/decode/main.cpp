// bellwick-decode: decodes sound files for the running app, which keeps FFmpeg and the many
// libraries it pulls in out of its own memory. Requests come on stdin until it closes.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/linux/DecodeProtocol.h"
#include "platform/linux/FfmpegDecoder.h"

namespace {

// A pipe may hand over fewer bytes than asked for, so this loops until size bytes are in. End of
// input returns 0 from read and counts as failure, so a request cut short is not decoded.
bool readAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main() {
    namespace protocol = bellwick::decodeprotocol;
    for (;;) {
        std::uint32_t length = 0;
        // The length is checked before the string is allocated, so an oversized value ends the
        // helper instead of reserving up to 4 GiB.
        if (!readAll(STDIN_FILENO, &length, sizeof length) || length > protocol::maxPathBytes)
            return 0;
        std::string path(length, '\0');
        if (!readAll(STDIN_FILENO, path.data(), length)) return 0;

        auto clip = bellwick::decodeAudioFile(path);
        const std::uint32_t status = clip ? protocol::ok : protocol::failed;
        const std::uint64_t count = clip ? clip->samples.size() : 0;
        // The answer is the status, a 64-bit sample count, then the samples: three samples make 4
        // + 8 + 6 bytes. A failed decode sends a count of 0 and no samples, and the loop takes the
        // next request.
        if (!writeAll(STDOUT_FILENO, &status, sizeof status) ||
            !writeAll(STDOUT_FILENO, &count, sizeof count) ||
            (count > 0 &&
             !writeAll(STDOUT_FILENO, clip->samples.data(), count * sizeof(std::int16_t))))
            return 0;
    }
}

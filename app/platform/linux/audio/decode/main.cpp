// bellwick-decode: decodes sound files, and speaks short lines, for the running app, which keeps
// FFmpeg, the speech engine and the many libraries they pull in out of its own memory. Requests
// come on stdin until it closes.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/linux/audio/DecodeProtocol.h"
#include "platform/linux/audio/FfmpegDecoder.h"
#include "platform/linux/audio/FliteSpeaker.h"

namespace {

// The app limits the helper's processor time in all; past half of it the helper leaves after
// its answer, so that each file finds a whole allowance and only a runaway decode meets it.
bool spent() {
    rlimit cpu{};
    rusage used{};
    if (::getrlimit(RLIMIT_CPU, &cpu) != 0 || cpu.rlim_cur == RLIM_INFINITY ||
        ::getrusage(RUSAGE_SELF, &used) != 0)
        return false;
    const auto seconds = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec);
    return seconds >= cpu.rlim_cur / 2;
}

}  // namespace

int main() {
    namespace protocol = bellwick::decodeprotocol;
    for (;;) {
        std::uint32_t kind = 0;
        std::uint32_t length = 0;
        if (!protocol::receiveAll(STDIN_FILENO, &kind, sizeof kind) ||
            !protocol::receiveAll(STDIN_FILENO, &length, sizeof length))
            return 0;
        const bool speaking = kind == protocol::speak;
        if ((!speaking && kind != protocol::decode) ||
            length > (speaking ? protocol::maxLineBytes : protocol::maxPathBytes))
            return 0;
        std::string argument(length, '\0');
        if (!protocol::receiveAll(STDIN_FILENO, argument.data(), length)) return 0;

        auto clip = speaking ? bellwick::speakLine(argument) : bellwick::decodeAudioFile(argument);
        const std::uint32_t status = clip ? protocol::ok : protocol::failed;
        const std::uint64_t count = clip ? clip->samples.size() : 0;
        if (!protocol::sendAll(STDOUT_FILENO, &status, sizeof status) ||
            !protocol::sendAll(STDOUT_FILENO, &count, sizeof count) ||
            (count > 0 &&
             !protocol::sendAll(STDOUT_FILENO, clip->samples.data(), count * sizeof(std::int16_t))))
            return 0;
        if (spent()) return 0;
    }
}

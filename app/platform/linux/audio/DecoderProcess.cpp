#include "platform/linux/audio/DecoderProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/audio/DecodeProtocol.h"
#include "platform/linux/audio/FfmpegDecoder.h"

extern char** environ;

namespace bellwick {
DecoderProcess::DecoderProcess(std::filesystem::path helper) : helper_(std::move(helper)) {}

DecoderProcess::~DecoderProcess() { close(); }

std::filesystem::path DecoderProcess::defaultHelper() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().parent_path() / "libexec" / "bellwick" / "bellwick-decode";
}

bool DecoderProcess::start() {
    int in[2], out[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // FFmpeg's own complaints about a damaged file are not ours to show.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string path = helper_.string();
    std::vector<char*> argv{const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return false;
    }
    pid_ = pid;
    toHelper_ = in[1];
    fromHelper_ = out[0];
    return true;
}

void DecoderProcess::close() {
    if (toHelper_ >= 0) ::close(toHelper_);
    if (fromHelper_ >= 0) ::close(fromHelper_);
    toHelper_ = fromHelper_ = -1;
    if (pid_ > 0) {
        // Closing its input ends it; a helper stuck in a decode is not waited for.
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
}

std::shared_ptr<const AudioClip> DecoderProcess::request(const std::filesystem::path& file,
                                                         bool& broken) {
    namespace protocol = decodeprotocol;
    broken = true;
    const std::string path = file.string();
    if (path.size() > protocol::maxPathBytes) {
        broken = false;
        return nullptr;
    }
    const auto length = static_cast<std::uint32_t>(path.size());
    if (!decodeprotocol::sendAll(toHelper_, &length, sizeof length) ||
        !decodeprotocol::sendAll(toHelper_, path.data(), path.size()))
        return nullptr;
    std::uint32_t status = protocol::failed;
    std::uint64_t count = 0;
    if (!decodeprotocol::receiveAll(fromHelper_, &status, sizeof status) ||
        !decodeprotocol::receiveAll(fromHelper_, &count, sizeof count))
        return nullptr;
    if (count > maxDecodedFrames * AudioClip::channels) return nullptr;
    broken = false;
    if (status != protocol::ok) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->samples.resize(count);
    if (!decodeprotocol::receiveAll(fromHelper_, clip->samples.data(),
                                    count * sizeof(std::int16_t))) {
        broken = true;
        return nullptr;
    }
    return clip;
}

std::shared_ptr<const AudioClip> DecoderProcess::decode(const std::filesystem::path& file) {
    // A helper that died (or was killed with a bad file) is started once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!running() && !start()) return nullptr;
        bool broken = false;
        auto clip = request(file, broken);
        if (!broken) return clip;
        close();
    }
    return nullptr;
}

}  // namespace bellwick

#include "platform/linux/audio/DecoderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/linux/audio/DecodeProtocol.h"
#include "platform/linux/audio/FfmpegDecoder.h"
#include "platform/linux/audio/HelperLaunch.h"

namespace bellwick {
namespace {

using Clock = std::chrono::steady_clock;
namespace protocol = decodeprotocol;

enum class Io { done, closed, late };

// Waits until fd is ready for `events`; late once the deadline has passed or `wake` is readable.
Io waitFor(int fd, short events, int wake, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Io::late;
        pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
        const int n = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 60000)));
        if (n < 0 && errno != EINTR) return Io::closed;
        if (n <= 0) continue;
        if (fds[1].revents) return Io::late;
        if (fds[0].revents & (events | POLLHUP | POLLERR)) return Io::done;
    }
}

Io sendBy(int fd, const void* data, std::size_t size, int wake, Clock::time_point deadline) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        if (auto ready = waitFor(fd, POLLOUT, wake, deadline); ready != Io::done) return ready;
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Io::closed;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return Io::done;
}

// `got` counts what arrived, so an answer cut short is told from none at all.
Io receiveBy(int fd, void* data, std::size_t size, int wake, Clock::time_point deadline,
             std::size_t& got) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        if (auto ready = waitFor(fd, POLLIN, wake, deadline); ready != Io::done) return ready;
        const ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Io::closed;
        p += n;
        got += static_cast<std::size_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return Io::done;
}

// A killed helper is reaped at once; one the kernel holds longer (stuck in a device) is left
// to end on its own rather than hold up the caller.
void killAndReap(pid_t pid) {
    // Not reaped yet, so the id cannot belong to anyone else.
    if (::waitpid(pid, nullptr, WNOHANG) != 0) return;
    ::kill(pid, SIGKILL);
    const auto giveUp = Clock::now() + std::chrono::milliseconds(500);
    while (::waitpid(pid, nullptr, WNOHANG) == 0 && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

DecoderProcess::DecoderProcess(std::filesystem::path helper, Deadline deadline)
    : helper_(std::move(helper)), deadline_(deadline), wake_(::eventfd(0, EFD_CLOEXEC)) {}

DecoderProcess::~DecoderProcess() {
    close();
    if (wake_ >= 0) ::close(wake_);
}

std::filesystem::path DecoderProcess::defaultHelper() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().parent_path() / "libexec" / "bellwick" / "bellwick-decode";
}

void DecoderProcess::interrupt() {
    interrupted_ = true;
    if (wake_ < 0) return;  // then the deadline still ends the decode
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool DecoderProcess::start() {
    auto launched = launchHelper(helper_);
    if (!launched) return false;
    pid_ = launched->pid;
    toHelper_ = launched->input;
    fromHelper_ = launched->output;
    return true;
}

void DecoderProcess::close() {
    if (toHelper_ >= 0) ::close(toHelper_);
    if (fromHelper_ >= 0) ::close(fromHelper_);
    toHelper_ = fromHelper_ = -1;
    if (pid_ > 0) killAndReap(pid_);
    pid_ = -1;
}

// Between requests the helper says nothing: its end readable means it died or babbles.
bool DecoderProcess::idleAndWell() const {
    pollfd p{fromHelper_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

DecoderProcess::Outcome DecoderProcess::request(std::uint32_t kind, const std::string& argument,
                                                std::shared_ptr<const AudioClip>& clip) {
    const auto deadline = Clock::now() + deadline_;
    const auto length = static_cast<std::uint32_t>(argument.size());
    for (auto [data, size] : {std::pair<const void*, std::size_t>{&kind, sizeof kind},
                              {&length, sizeof length},
                              {argument.data(), argument.size()}}) {
        if (auto sent = sendBy(toHelper_, data, size, wake_, deadline); sent != Io::done)
            return sent == Io::closed ? Outcome::unanswered : Outcome::broken;
    }

    std::uint32_t status = protocol::failed;
    std::uint64_t count = 0;
    std::size_t got = 0;
    if (auto io = receiveBy(fromHelper_, &status, sizeof status, wake_, deadline, got);
        io != Io::done)
        return io == Io::closed && got == 0 ? Outcome::unanswered : Outcome::broken;
    if (status != protocol::ok && status != protocol::failed) return Outcome::broken;
    if (receiveBy(fromHelper_, &count, sizeof count, wake_, deadline, got) != Io::done ||
        count > maxDecodedFrames * AudioClip::channels)
        return Outcome::broken;
    if (status == protocol::failed) return count == 0 ? Outcome::answered : Outcome::broken;
    auto decoded = std::make_shared<AudioClip>();
    decoded->samples.resize(count);
    if (receiveBy(fromHelper_, decoded->samples.data(), count * sizeof(std::int16_t), wake_,
                  deadline, got) != Io::done)
        return Outcome::broken;
    if (count > 0) clip = std::move(decoded);
    return Outcome::answered;
}

std::shared_ptr<const AudioClip> DecoderProcess::decode(const std::filesystem::path& file) {
    if (file.string().size() > protocol::maxPathBytes) return nullptr;
    return ask(protocol::decode, file.string());
}

std::shared_ptr<const AudioClip> DecoderProcess::speak(const std::string& line) {
    if (line.empty() || line.size() > protocol::maxLineBytes) return nullptr;
    return ask(protocol::speak, line);
}

std::shared_ptr<const AudioClip> DecoderProcess::ask(std::uint32_t kind,
                                                     const std::string& argument) {
    // A helper that went away while idle is replaced, and so is one that is found gone before
    // it answered a word, once: it may have left just as the request was sent. One that is late,
    // babbles or breaks off is done with, and so is the request.
    for (int attempt = 0; attempt < 2 && !interrupted_; ++attempt) {
        if (running() && !idleAndWell()) close();
        if (!running() && !start()) return nullptr;
        std::shared_ptr<const AudioClip> clip;
        const auto outcome = request(kind, argument, clip);
        if (outcome == Outcome::answered) return clip;
        close();
        if (outcome == Outcome::broken) return nullptr;
    }
    return nullptr;
}

}  // namespace bellwick

#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/linux/audio/AudioClip.h"

namespace bellwick {

// Decodes files in a bellwick-decode helper, started on first use and kept while in use.
// Used from one thread at a time, except interrupt(). The helper runs under resource limits
// and dies with the thread that started it; one that does not answer within the deadline, or
// answers nonsense, is killed, and the next request starts another.
class DecoderProcess {
  public:
    using Deadline = std::chrono::milliseconds;
    // Room for five minutes of audio on a slow machine; a working helper takes a small part.
    static constexpr Deadline defaultDeadline{5000};

    explicit DecoderProcess(std::filesystem::path helper, Deadline deadline = defaultDeadline);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // None when the file does not decode, the helper cannot run or failed to answer.
    std::shared_ptr<const AudioClip> decode(const std::filesystem::path& file);
    // The line spoken, as a clip; none when it is too long or the helper cannot speak.
    std::shared_ptr<const AudioClip> speak(const std::string& line);
    // Ends the helper; the next decode starts it again.
    void close();
    // From any thread: the decode under way and every later one fail at once.
    void interrupt();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // <exe>/../libexec/bellwick/bellwick-decode of the running program.
    static std::filesystem::path defaultHelper();

  private:
    enum class Outcome { answered, unanswered, broken };
    bool start();
    bool idleAndWell() const;
    std::shared_ptr<const AudioClip> ask(std::uint32_t kind, const std::string& argument);
    Outcome request(std::uint32_t kind, const std::string& argument,
                    std::shared_ptr<const AudioClip>& clip);

    std::filesystem::path helper_;
    Deadline deadline_;
    pid_t pid_ = -1;
    int toHelper_ = -1;
    int fromHelper_ = -1;
    int wake_ = -1;  // an eventfd, readable once interrupted
    std::atomic<bool> interrupted_ = false;
};

}  // namespace bellwick

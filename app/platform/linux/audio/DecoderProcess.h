#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>

#include "platform/linux/audio/AudioClip.h"

namespace bellwick {

// Decodes files in a bellwick-decode helper, started on first use and kept while in use.
// Used from one thread at a time.
class DecoderProcess {
  public:
    explicit DecoderProcess(std::filesystem::path helper);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // None when the file does not decode or the helper cannot run.
    std::shared_ptr<const AudioClip> decode(const std::filesystem::path& file);
    // Ends the helper; the next decode starts it again.
    void close();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // <exe>/../libexec/bellwick/bellwick-decode of the running program.
    static std::filesystem::path defaultHelper();

  private:
    bool start();
    std::shared_ptr<const AudioClip> request(const std::filesystem::path& file, bool& broken);

    std::filesystem::path helper_;
    pid_t pid_ = -1;
    int toHelper_ = -1;
    int fromHelper_ = -1;
};

}  // namespace bellwick

#pragma once

#include <mutex>
#include <string_view>

#include "platform/Log.h"

namespace bellwick {

// The system log: journald, or syslog where there is no journal; also the terminal when
// stderr is one.
class SystemLog final : public Log {
  public:
    enum class Sink { journal, syslog, none };

    SystemLog();
    // For tests: where lines go, and the descriptor that stands for stderr.
    SystemLog(Sink sink, int terminalFd);
    ~SystemLog() override;

    void write(std::string_view line) override;

    Sink sink() const { return sink_; }

  private:
    Sink sink_;
    int terminalFd_;
    bool toTerminal_;
    std::mutex mutex_;
};

}  // namespace bellwick

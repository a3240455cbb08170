#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/Log.h"

namespace bellwick {

// The system log: journald, or syslog where there is no journal, or stderr where there is
// neither, under the identifier "bellwick"; also the terminal when stderr is one. Lines are
// notices, debug() lines have the debug priority.
class SystemLog final : public Log {
  public:
    enum class Sink { journal, syslog, standardError, none };

    // The first of the journal and the syslog socket that exists; stderr when neither does.
    static Sink availableSink(
        const std::filesystem::path& journalSocket = "/run/systemd/journal/socket",
        const std::filesystem::path& syslogSocket = "/dev/log");

    SystemLog();
    // For tests: where lines go, and the descriptor that stands for stderr.
    SystemLog(Sink sink, int terminalFd);
    ~SystemLog() override;

    void write(std::string_view line) override;
    void debug(std::string_view line) override;

    Sink sink() const { return sink_; }

  private:
    void send(int priority, std::string_view line);

    Sink sink_;
    int terminalFd_;
    bool toTerminal_;
    std::mutex mutex_;
};

}  // namespace bellwick

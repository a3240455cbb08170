/*
 * Sends log lines to one sink chosen at construction, and also to a descriptor when that is a
 * terminal or the sink is standard error. The public calls differ only in priority and meet in
 * send(), where a mutex keeps lines from different threads from mixing.
 */
#include "platform/linux/files/SystemLog.h"

#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace bellwick {

SystemLog::Sink SystemLog::availableSink(const std::filesystem::path& journalSocket,
                                         const std::filesystem::path& syslogSocket) {
    std::error_code ec;
    if (std::filesystem::exists(journalSocket, ec)) return Sink::journal;
    // syslog(3) drops lines silently when nothing listens, so check for the listener's socket.
    if (std::filesystem::exists(syslogSocket, ec)) return Sink::syslog;
    return Sink::standardError;
}

SystemLog::SystemLog() : SystemLog(availableSink(), STDERR_FILENO) {}

SystemLog::SystemLog(Sink sink, int terminalFd)
    : sink_(sink),
      terminalFd_(terminalFd),
      toTerminal_(sink == Sink::standardError || isatty(terminalFd) == 1) {
    // openlog() keeps the pointer to the name, so it must stay valid while logging goes on; a
    // string literal does.
    if (sink_ == Sink::syslog) openlog("bellwick", LOG_PID, LOG_USER);
}

SystemLog::~SystemLog() {
    if (sink_ == Sink::syslog) closelog();
}

void SystemLog::write(std::string_view line) { send(LOG_NOTICE, line); }

void SystemLog::debug(std::string_view line) { send(LOG_DEBUG, line); }

void SystemLog::send(int priority, std::string_view line) {
    // A string_view need not end in a null byte, which the %s below relies on.
    std::string text(line);
    std::lock_guard lock(mutex_);
    switch (sink_) {
        case Sink::journal:
            sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%i", priority,
                            "SYSLOG_IDENTIFIER=bellwick", nullptr);
            break;
        case Sink::syslog:
            // The line is an argument, not the format, so a percent sign in it stays plain text.
            syslog(priority, "%s", text.c_str());
            break;
        // Nothing to do here for standardError: toTerminal_ is true for it, so the line is written
        // below.
        case Sink::standardError:
        case Sink::none:
            break;
    }
    if (toTerminal_) {
        text += '\n';
        for (std::size_t done = 0; done < text.size();) {
            auto n = ::write(terminalFd_, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
}

}  // namespace bellwick

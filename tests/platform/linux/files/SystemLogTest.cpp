/*
 * Checks where SystemLog sends its lines by giving it a descriptor the test can read from the
 * other end. A pseudo-terminal shows the echo, and a pipe shows what happens when the descriptor
 * is no terminal. The choice of sink is checked separately, with paths that exist or do not.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/files/SystemLog.h"

namespace bellwick {
namespace {

// Reads until a newline, the end of the stream or an error. Stopping at the newline matters for
// the terminal, which stays open, so another read would block. On a pipe the caller must first
// close the write end.
std::string drain(int fd) {
    std::string out;
    char buffer[512];
    for (;;) {
        auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.find('\n') != std::string::npos) break;
    }
    return out;
}

TEST(SystemLog, EchoesLinesToATerminalOnly) {
    int controller = -1, terminal = -1;
    // A pipe would not do here, because the echo depends on the descriptor being a terminal.
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    {
        SystemLog log(SystemLog::Sink::none, terminal);
        log.write("Bellwick: No sound file found for USB/usb_plug");
    }
    EXPECT_NE(drain(controller).find("Bellwick: No sound file found for USB/usb_plug"),
              std::string::npos);
    {
        SystemLog log(SystemLog::Sink::none, terminal);
        log.debug("Bellwick: sound for USB device plugged in: /tmp/a.mp3");
    }
    EXPECT_NE(drain(controller).find("Bellwick: sound for USB device plugged in: /tmp/a.mp3"),
              std::string::npos)
        << "debug lines too";
    close(controller);
    close(terminal);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    {
        SystemLog log(SystemLog::Sink::none, pipeFds[1]);
        log.write("Bellwick: Failed to create player for /tmp/x.mp3");
    }
    // With the last write end closed, drain sees the end of the stream and returns an empty string
    // instead of waiting forever.
    close(pipeFds[1]);
    EXPECT_EQ(drain(pipeFds[0]), "");
    close(pipeFds[0]);
}

TEST(SystemLog, PicksTheJournalThenSyslogThenStandardError) {
    // The process id keeps test runs at the same time out of each other's directory.
    auto dir =
        std::filesystem::temp_directory_path() / ("bellwick-log-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto journal = dir / "journal", syslogSocket = dir / "log", absent = dir / "absent";
    // Ordinary files are enough, since availableSink is given only the paths.
    for (auto& path : {journal, syslogSocket}) std::ofstream(path).put('x');
    struct Case {
        std::filesystem::path journal, syslog;
        SystemLog::Sink expected;
    };
    // The journal wins whether or not syslog is there, and standard error is left for when both
    // are absent.
    const Case cases[] = {{journal, syslogSocket, SystemLog::Sink::journal},
                          {journal, absent, SystemLog::Sink::journal},
                          {absent, syslogSocket, SystemLog::Sink::syslog},
                          {absent, absent, SystemLog::Sink::standardError}};
    for (const auto& c : cases)
        EXPECT_EQ(SystemLog::availableSink(c.journal, c.syslog), c.expected)
            << c.journal << " " << c.syslog;
    std::filesystem::remove_all(dir);
    // Writes through the sink this machine offers. Nothing is asserted about the output; the calls
    // just have to return.
    SystemLog log;
    log.write("Bellwick: system log test line");
    log.debug("Bellwick: system log test line at debug priority");
}

TEST(SystemLog, WithoutAnyLogDaemonLinesGoToStandardErrorEvenWhenItIsNoTerminal) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    {
        SystemLog log(SystemLog::Sink::standardError, pipeFds[1]);
        log.write("Bellwick: Failed to create player for /tmp/x.mp3");
    }
    close(pipeFds[1]);
    // The exact match shows that the line arrives once, unchanged and ended by a newline.
    EXPECT_EQ(drain(pipeFds[0]), "Bellwick: Failed to create player for /tmp/x.mp3\n");
    close(pipeFds[0]);
}

}  // namespace
}  // namespace bellwick

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "platform/linux/files/SystemLog.h"

namespace bellwick {
namespace {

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
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    {
        SystemLog log(SystemLog::Sink::none, terminal);
        log.write("Bellwick: No sound file found for USB/usb_plug");
    }
    EXPECT_NE(drain(controller).find("Bellwick: No sound file found for USB/usb_plug"),
              std::string::npos);
    close(controller);
    close(terminal);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    {
        SystemLog log(SystemLog::Sink::none, pipeFds[1]);
        log.write("Bellwick: Failed to create player for /tmp/x.mp3");
    }
    close(pipeFds[1]);
    EXPECT_EQ(drain(pipeFds[0]), "");
    close(pipeFds[0]);
}

TEST(SystemLog, PicksTheJournalWhenItsSocketExists) {
    SystemLog log;
    bool journal = access("/run/systemd/journal/socket", F_OK) == 0;
    EXPECT_EQ(log.sink(), journal ? SystemLog::Sink::journal : SystemLog::Sink::syslog);
    log.write("Bellwick: system log test line");
}

}  // namespace
}  // namespace bellwick

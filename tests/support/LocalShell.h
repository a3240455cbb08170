#pragma once

#include <string>
#include <vector>

#include "platform/RemoteShell.h"
#include "platform/linux/remote/OpenSshConnection.h"
#include "platform/linux/remote/ProcessRun.h"

namespace bellwick::test {

// This machine as the "remote" one, without ssh: each script reaches a login shell (sh, or the
// one given) as the very command line sshd would hand it, with the script on standard input,
// and with HOME set to the given folder when there is one.
class LocalShell final : public RemoteShell {
  public:
    explicit LocalShell(std::string loginShell = "/bin/sh", std::string home = {})
        : loginShell_(std::move(loginShell)), home_(std::move(home)) {}

    RemoteRun run(std::string_view script, std::string_view input = {}) override {
        std::string stdinBytes(script);
        stdinBytes.append(input);
        std::vector<std::string> argv{loginShell_, "-c",
                                      OpenSshConnection::scriptCommand(script.size())};
        if (!home_.empty()) argv.insert(argv.begin(), {"/usr/bin/env", "HOME=" + home_});
        const auto result = runProcess(argv, stdinBytes, std::chrono::seconds(60));
        ++runs;
        RemoteRun run;
        run.outcome = result.started && !result.timedOut ? RemoteRun::Outcome::ran
                                                         : RemoteRun::Outcome::unreachable;
        run.status = result.status;
        run.out = result.out;
        run.err = result.err;
        return run;
    }

    int runs = 0;

  private:
    std::string loginShell_;
    std::string home_;
};

}  // namespace bellwick::test

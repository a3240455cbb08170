#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bellwick::test {

// What the tool gets on standard input: a pipe fed with `bytes`, then closed, or left open
// with nobody writing until the tool has exited.
struct HookInputPlan {
    std::string bytes;
    bool close = true;
};

struct HookResult {
    bool exited = false;  // ended through exit(), not killed and not timed out
    int status = -1;
    std::string out;
    std::string err;
    std::chrono::milliseconds elapsed{0};
    std::size_t inputWritten = 0;
};

// What every run of the tool must be, whatever befell it: exited 0, silent, within 250 ms.
void expectQuickAndSilent(const HookResult& result);

// Runs the built bellwick-hook as agents do: a child process with a pipe on standard input.
class HookProcess {
  public:
    // An environment holding exactly `variables`, plus the sanitizer options of this process.
    static std::vector<std::string> environment(
        const std::map<std::string, std::string>& variables);

    // `whileRunning` is called with the child's pid before it is waited for. The tool runs in
    // `workingFolder` when one is given, as agents run it in their project's.
    static HookResult run(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment, const HookInputPlan& input,
                          const std::function<void(pid_t)>& whileRunning = {},
                          const std::string& workingFolder = {});
};

}  // namespace bellwick::test

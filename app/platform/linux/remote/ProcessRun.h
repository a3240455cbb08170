#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bellwick {

struct ProcessResult {
    bool started = false;
    bool timedOut = false;  // killed at the limit
    int status = -1;        // exit status; 128 + the signal when killed
    std::string out;
    std::string err;
};

// Runs a program found on PATH to its end, in this process's environment: `input` on its
// standard input (then closed), its standard output and error kept. At the limit it is killed.
ProcessResult runProcess(const std::vector<std::string>& argv, std::string_view input,
                         std::chrono::milliseconds limit);

// The same with standard input on /dev/null and both outputs appended to a file, for a program
// that leaves a child behind holding them (ssh -f); the result holds no output.
ProcessResult runProcessLogged(const std::vector<std::string>& argv,
                               const std::filesystem::path& log, std::chrono::milliseconds limit);

}  // namespace bellwick

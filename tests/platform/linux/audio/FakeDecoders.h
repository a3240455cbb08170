#pragma once

// Stand-ins for bellwick-decode: shell scripts that misbehave on their first run, each in its
// own way, and are the real helper from then on.

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace bellwick::test {

inline const std::filesystem::path realDecoder =
    std::filesystem::path(BELLWICK_BUILD_DIR) / "libexec" / "bellwick" / "bellwick-decode";

struct Misbehaviour {
    const char* name;
    const char* shell;  // what the first run does instead of decoding
};

inline constexpr Misbehaviour stopsAnswering{"stops answering", "exec sleep 600"};
// Reads its request, then prints text where the answer belongs.
inline constexpr Misbehaviour printsGarbage{
    "prints garbage",
    "head -c 4 >/dev/null; printf 'Segmentation fault (core dumped)\\n'; "
    "exec sleep 600"};
// An answer that promises 4800 samples, then ends after four bytes of them.
inline constexpr Misbehaviour diesMidReply{
    "dies mid-reply",
    "printf '\\000\\000\\000\\000\\300\\022\\000\\000\\000\\000\\000\\000abcd'; "
    "exit 1"};
inline constexpr Misbehaviour promisesTooMuch{
    "promises more than a clip can hold",
    "printf '\\000\\000\\000\\000\\000\\000\\000\\000\\000\\001\\000\\000'; exec sleep 600"};

// A helper at dir/<file> that misbehaves once; its first process id lands in <file>.pid.
inline std::filesystem::path writeFakeDecoder(const std::filesystem::path& dir,
                                              const Misbehaviour& how,
                                              const std::string& file = "fake-decode") {
    auto script = dir / file;
    std::ofstream(script) << "#!/bin/sh\n"
                          << "if [ ! -e \"$0.pid\" ]; then\n"
                          << "  echo $$ > \"$0.pid.new\" && mv \"$0.pid.new\" \"$0.pid\"\n"
                          << "  " << how.shell << "\n"
                          << "fi\n"
                          << "exec '" << realDecoder.string() << "'\n";
    ::chmod(script.c_str(), 0755);
    return script;
}

// The first run's process id, once it has started (waits at most `limit`).
inline std::optional<pid_t> firstRun(const std::filesystem::path& script,
                                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::ifstream in(script.string() + ".pid");
        pid_t pid = 0;
        if (in >> pid) return pid;
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

// Gone, or a zombie nobody reaps (a container's init may not).
inline bool processGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

inline bool becomesGone(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!processGone(pid))
        if (std::chrono::steady_clock::now() > until)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

}  // namespace bellwick::test

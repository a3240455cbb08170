#pragma once

// A null sink of one test's own on the shared PulseAudio daemon, so tests that listen to a
// monitor do not hear each other when they run in parallel.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bellwick::test {

class PrivateSink {
  public:
    PrivateSink() : name_("bellwick_test_" + std::to_string(getpid())) {
        std::string command =
            "pactl load-module module-null-sink sink_name=" + name_ + " rate=48000 2>/dev/null";
        if (FILE* out = popen(command.c_str(), "r")) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, out)) module_ = std::atoi(line);
            pclose(out);
        }
    }
    ~PrivateSink() {
        if (module_ < 0) return;
        std::string command = "pactl unload-module " + std::to_string(module_) + " 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not unload %s\n", name_.c_str());
    }
    PrivateSink(const PrivateSink&) = delete;
    PrivateSink& operator=(const PrivateSink&) = delete;

    bool ok() const { return module_ >= 0; }
    const std::string& name() const { return name_; }
    std::string monitor() const { return name_ + ".monitor"; }

  private:
    std::string name_;
    int module_ = -1;
};

}  // namespace bellwick::test

#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/CpuTicks.h"
#include "platform/linux/cpu/ProcStatCpuTicks.h"
#include "settings/PlayRule.h"

namespace bellwick::test {

// A fake /proc/stat whose one CPU, just before each read, has run the next load of a script
// (idle once the script is done). Each read is timed on the steady clock.
class ScriptedProcStat final : public CpuTicks {
  public:
    ScriptedProcStat(std::filesystem::path file, std::vector<double> loads)
        : file_(std::move(file)), loads_(std::move(loads)), ticks_(file_) {
        write();
    }

    std::optional<std::vector<CpuTickCounters>> perCpu() override {
        const double load = reads.size() < loads_.size() ? loads_[reads.size()] : 0;
        user_ += static_cast<unsigned long long>(load);
        idle_ += 100 - static_cast<unsigned long long>(load);
        write();
        reads.push_back(std::chrono::steady_clock::now());
        return ticks_.perCpu();
    }

    std::vector<std::chrono::steady_clock::time_point> reads;

  private:
    void write() {
        std::ofstream out(file_, std::ios::trunc);
        out << "cpu  " << user_ << " 0 0 " << idle_ << " 0 0 0 0 0 0\n"
            << "cpu0 " << user_ << " 0 0 " << idle_ << " 0 0 0 0 0 0\n"
            << "intr 0\nctxt 0\n";
    }

    std::filesystem::path file_;
    std::vector<double> loads_;
    ProcStatCpuTicks ticks_;
    unsigned long long user_ = 1000;
    unsigned long long idle_ = 1000;
};

// Sound requests with the moment each came.
class TimedSoundRequests final : public SoundRequests {
  public:
    using SoundRequests::playShuffle;
    using SoundRequests::playSingle;
    void playSingle(std::string_view, std::string_view,
                    const std::optional<std::string>&) override {
        times.push_back(std::chrono::steady_clock::now());
    }
    void playShuffle(std::string_view, std::string_view, const std::vector<std::string>&) override {
        times.push_back(std::chrono::steady_clock::now());
    }

    std::vector<std::chrono::steady_clock::time_point> times;
};

// The read at or before a moment: the sample whose tick made a request.
inline std::size_t readBefore(const std::vector<std::chrono::steady_clock::time_point>& reads,
                              std::chrono::steady_clock::time_point at) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < reads.size(); ++i)
        if (reads[i] <= at) index = i;
    return index;
}

}  // namespace bellwick::test

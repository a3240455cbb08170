#pragma once

#include <filesystem>

#include "platform/CpuTicks.h"
#include "platform/Log.h"

namespace bellwick {

// Per-CPU tick counters from /proc/stat. Interrupt and steal time count as system time and
// I/O wait as idle, so the four counters add up to all the time the kernel accounts.
class ProcStatCpuTicks final : public CpuTicks {
  public:
    // The log, when given, hears of the first failed read only.
    explicit ProcStatCpuTicks(std::filesystem::path path = "/proc/stat", Log* log = nullptr);

    std::optional<std::vector<CpuTickCounters>> perCpu() override;

  private:
    std::filesystem::path path_;
    Log* log_;
    bool failureLogged_ = false;
};

}  // namespace bellwick

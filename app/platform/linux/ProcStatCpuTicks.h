#pragma once

#include <filesystem>

#include "platform/CpuTicks.h"

namespace bellwick {

// Per-CPU tick counters from /proc/stat. Interrupt and steal time count as system time and
// I/O wait as idle, so the four counters add up to all the time the kernel accounts.
class ProcStatCpuTicks final : public CpuTicks {
  public:
    explicit ProcStatCpuTicks(std::filesystem::path path = "/proc/stat");

    std::optional<std::vector<CpuTickCounters>> perCpu() override;

  private:
    std::filesystem::path path_;
};

}  // namespace bellwick

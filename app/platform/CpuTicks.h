#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace bellwick {

// Tick counters of one CPU since boot.
struct CpuTickCounters {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;
};

class CpuTicks {
  public:
    virtual ~CpuTicks() = default;
    // None when the counters cannot be read.
    virtual std::optional<std::vector<CpuTickCounters>> perCpu() = 0;
};

}  // namespace bellwick

#pragma once

#include <optional>
#include <vector>

#include "platform/CpuTicks.h"

namespace bellwick::test {

// Per-CPU counters the test moves forward; a failing read returns none.
class FakeCpuTicks final : public CpuTicks {
  public:
    explicit FakeCpuTicks(std::size_t cpus = 2) : counters(cpus) {}

    std::optional<std::vector<CpuTickCounters>> perCpu() override {
        ++reads;
        if (failing) return std::nullopt;
        return counters;
    }

    // Every CPU spends `busy` of 100 ticks in user time and the rest idle.
    void run(double busy) {
        for (auto& c : counters) {
            c.user += static_cast<std::uint64_t>(busy);
            c.idle += 100 - static_cast<std::uint64_t>(busy);
        }
    }

    std::vector<CpuTickCounters> counters;
    bool failing = false;
    int reads = 0;
};

}  // namespace bellwick::test

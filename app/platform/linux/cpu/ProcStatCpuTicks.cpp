#include "platform/linux/cpu/ProcStatCpuTicks.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace bellwick {

ProcStatCpuTicks::ProcStatCpuTicks(std::filesystem::path path, Log* log)
    : path_(std::move(path)), log_(log) {}

std::optional<std::vector<CpuTickCounters>> ProcStatCpuTicks::perCpu() {
    auto failed = [this]() -> std::optional<std::vector<CpuTickCounters>> {
        if (log_ && !failureLogged_)
            log_->write("Bellwick: CPU counters unreadable at " + path_.string());
        failureLogged_ = true;
        return std::nullopt;
    };
    std::ifstream in(path_);
    if (!in) return failed();
    std::vector<CpuTickCounters> cpus;
    std::string line;
    while (std::getline(in, line)) {
        // "cpu" alone is the sum over all CPUs; only "cpuN" lines are single CPUs.
        if (line.size() < 4 || line.compare(0, 3, "cpu") != 0 ||
            !std::isdigit(static_cast<unsigned char>(line[3])))
            continue;
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        // user nice system idle iowait irq softirq steal (guest and guest_nice are already
        // inside user and nice). Older kernels have fewer columns; missing ones count as 0.
        std::uint64_t v[8] = {};
        for (auto& value : v)
            if (!(fields >> value)) break;
        CpuTickCounters c;
        c.user = v[0];
        c.nice = v[1];
        c.system = v[2] + v[5] + v[6] + v[7];
        c.idle = v[3] + v[4];
        cpus.push_back(c);
    }
    if (cpus.empty()) return failed();
    return cpus;
}

}  // namespace bellwick

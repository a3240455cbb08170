#pragma once

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bellwick::bench {

// The kernel counts memory in kB; the figures are printed in MB.
inline double megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

inline double milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// The value below which that fraction of the values lie (0.5 the median).
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
    return values[index];
}

}  // namespace bellwick::bench

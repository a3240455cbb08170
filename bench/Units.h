#pragma once

#include <sys/time.h>

namespace bellwick::bench {

// The kernel counts memory in kB; the figures are printed in MB.
inline double megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

inline double milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

}  // namespace bellwick::bench

#pragma once

#include <cstdio>
#include <exception>

namespace bellwick::bench {

// Runs a benchmark's body: what escapes it is reported and fails the run, instead of ending
// it in an abort without a word.
inline int guardedMain(int argc, char** argv, int (*body)(int, char**)) noexcept {
    try {
        return body(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "benchmark failed\n");
    }
    return 1;
}

}  // namespace bellwick::bench

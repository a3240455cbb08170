#pragma once

#include <chrono>
#include <functional>

namespace bellwick::test {

// A QCoreApplication for tests of adapters that run on the Qt event loop.
void ensureQtApplication();

// Runs the Qt event loop until the condition holds or the limit passes; true when it held.
bool runQtLoopUntil(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// Runs the Qt event loop for a while (for "nothing more arrives" checks on real adapters).
void runQtLoopFor(std::chrono::milliseconds duration);

}  // namespace bellwick::test

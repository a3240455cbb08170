/*
 * Keeps logged lines in memory, debug lines in a list of their own, with one mutex over both so
 * that several threads can log.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace bellwick::test {

class CapturingLog final : public Log {
  public:
    void write(std::string_view line) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
    void debug(std::string_view line) override {
        std::lock_guard lock(mutex);
        debugLines.emplace_back(line);
    }
    // Copies the ordinary lines only; read debugLines under the mutex while others log.
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex);
        return lines;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::string> debugLines;
};

}  // namespace bellwick::test

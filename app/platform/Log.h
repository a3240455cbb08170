#pragma once

#include <string_view>

namespace bellwick {

// Diagnostic lines; each begins with "Bellwick: ".
class Log {
  public:
    virtual ~Log() = default;
    virtual void write(std::string_view line) = 0;
    // A line at debug priority: what answers "why did it (not) happen?" without cluttering the
    // log's usual view. Logs without such a level drop it.
    virtual void debug(std::string_view line) { (void)line; }
};

}  // namespace bellwick

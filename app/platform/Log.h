#pragma once

#include <string_view>

namespace bellwick {

// Diagnostic lines; each begins with "Bellwick: ".
class Log {
public:
    virtual ~Log() = default;
    virtual void write(std::string_view line) = 0;
};

}  // namespace bellwick

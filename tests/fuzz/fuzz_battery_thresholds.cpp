// Stored threshold data is read at every start; whatever it holds must decode or fail cleanly,
// and what decodes must survive being written and read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/BatteryThreshold.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = bellwick::decodeBatteryThresholds(text);
    if (decoded) {
        auto again = bellwick::decodeBatteryThresholds(bellwick::encodeBatteryThresholds(*decoded));
        if (!again || *again != *decoded) std::abort();
    }
    (void)bellwick::decodeBatteryThreshold(text);
    return 0;
}

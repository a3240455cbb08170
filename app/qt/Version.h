#pragma once

#include <string_view>

namespace bellwick {

// The version of this build, as the package carries it.
std::string_view version();

}  // namespace bellwick

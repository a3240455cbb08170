/*
 * Hands out the BELLWICK_VERSION constant as a view of its characters.
 */
#include "qt/Version.h"

namespace bellwick {

std::string_view version() { return BELLWICK_VERSION; }

}  // namespace bellwick

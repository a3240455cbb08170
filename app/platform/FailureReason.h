#pragma once

#include <string>
#include <system_error>

namespace bellwick {

// Why a file could not be written or copied, in the words a user reads in an alert: "the disk
// is full", "permission denied". Lower case, to follow a colon; `sentence` makes it stand alone.
std::string failureReason(const std::error_code& error);
std::string sentence(std::string reason);

}  // namespace bellwick

/*
 * Turns an error code into words for an alert: known conditions get fixed phrases, others their
 * category's own message, and `sentence` makes either stand alone.
 */
#include "platform/FailureReason.h"

#include <cctype>
#include <cerrno>

namespace bellwick {

std::string failureReason(const std::error_code& error) {
    // Mapping to the portable condition first lets a system errno match the std::errc names below.
    // FileError codes keep their own category, so they fall through to their message.
    const auto condition = error.default_error_condition();
    if (condition == std::errc::no_space_on_device) return "the disk is full";
#ifdef EDQUOT
    // The number alone could mean something else in another category.
    if (condition.category() == std::generic_category() && condition.value() == EDQUOT)
        return "the disk is full (your quota is used up)";
#endif
    if (condition == std::errc::read_only_file_system) return "the disk is read-only";
    if (condition == std::errc::permission_denied ||
        condition == std::errc::operation_not_permitted)
        return "permission denied";
    if (condition == std::errc::no_such_file_or_directory)
        return "the file or folder no longer exists";
    if (condition == std::errc::file_too_large) return "the file is too large";
    if (condition == std::errc::io_error) return "the disk reported an input/output error";
    std::string message = error.message();
    // Only a capital followed by a small letter is lowered: "Too large" becomes "too large", while
    // a leading acronym stays.
    if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
        std::islower(static_cast<unsigned char>(message[1])))
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

std::string sentence(std::string reason) {
    // The first and last characters are accessed below, so an empty reason must leave here.
    if (reason.empty()) return reason;
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    if (reason.back() != '.') reason += '.';
    return reason;
}

}  // namespace bellwick

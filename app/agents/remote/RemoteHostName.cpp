/*
 * Splits a host argument at its first '@' into user and host, checks both parts character by
 * character, and returns the whole text beside the bare host. The user goes through the same check
 * as the host, but may hold no colon. Refusals leave through one lambda, so that the reason and
 * the empty result stay together.
 */
#include "agents/remote/RemoteHostName.h"

#include <algorithm>

namespace bellwick {
namespace {

bool isAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Letters, digits, dots, dashes and underscores, not starting with a dash or a dot; colons
// too for an IPv6 address.
bool isName(std::string_view name, bool colons) {
    if (name.empty() || name.size() > 253) return false;
    // The first character is held to a narrower set than the rest: ssh takes a word that starts
    // with '-' as an option.
    if (!isAlphanumeric(name.front()) && !(colons && name.front() == ':')) return false;
    return std::all_of(name.begin(), name.end(), [colons](char c) {
        return isAlphanumeric(c) || c == '.' || c == '-' || c == '_' || (colons && c == ':');
    });
}

}  // namespace

std::optional<RemoteHostName> RemoteHostName::parse(std::string_view text, std::string* problem) {
    auto refuse = [&](std::string why) -> std::optional<RemoteHostName> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    if (text.empty()) return refuse("no host given");
    std::string_view host = text;
    // "me@buildbox" gives the user "me" and the host "buildbox". "a@b@c" leaves "b@c" as the host,
    // refused for its '@', and "@buildbox" fails on its empty user.
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        const std::string_view user = text.substr(0, at);
        host = text.substr(at + 1);
        if (!isName(user, false))
            return refuse("'" + std::string(user) +
                          "' is not a user name ssh can be given (letters, digits, '.', '-', '_')");
    }
    if (!isName(host, true))
        return refuse("'" + std::string(host) +
                      "' is not a host name or an alias of your ssh configuration (letters, "
                      "digits, '.', '-', '_'; no patterns, spaces or options)");
    return RemoteHostName{std::string(text), std::string(host)};
}

}  // namespace bellwick

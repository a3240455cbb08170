/*
 * Turns the environment into a list of candidate unix sockets for the session bus. An address
 * variable with a value decides alone; otherwise one conventional path is built and checked on
 * disk. Address lists are split at semicolons, and each entry is parsed on its own, so one that
 * cannot be used does not spoil its neighbours.
 */
#include "SessionBusAddress.h"

#include <sys/stat.h>

#include "agents/PercentEncoding.h"

namespace bellwick {
namespace {

// One "unix:key=value,..." entry; nothing for other transports or listen-only forms.
std::optional<BusSocket> parseEntry(std::string_view entry) {
    constexpr std::string_view kUnix = "unix:";
    if (entry.substr(0, kUnix.size()) != kUnix) return std::nullopt;
    entry.remove_prefix(kUnix.size());
    std::optional<BusSocket> socket;
    while (!entry.empty()) {
        const auto comma = entry.find(',');
        const std::string_view pair = entry.substr(0, comma);
        // The last pair has no comma; emptying the entry then ends the loop.
        entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = pair.substr(0, equals);
        // Decoded only after the splitting, so an escaped comma or equals sign in a value is not
        // taken for a separator.
        const auto value = percentDecoded(pair.substr(equals + 1), false);
        if (!value) return std::nullopt;
        if (key == "path" || key == "abstract") {
            // A NUL would silently cut a path short; abstract names may hold any byte.
            if (socket || value->empty()) return std::nullopt;
            if (key == "path" && value->find('\0') != std::string::npos) return std::nullopt;
            socket = BusSocket{*value, key == "abstract"};
        } else if (key != "guid") {
            // An unknown key rejects the whole entry, while a guid is accepted and ignored.
            return std::nullopt;
        }
    }
    // Still empty when the entry named no socket, as with a guid alone.
    return socket;
}

bool isSocket(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

std::vector<BusSocket> SessionBusAddress::parse(std::string_view address) {
    std::vector<BusSocket> sockets;
    while (!address.empty()) {
        const auto semicolon = address.find(';');
        if (auto socket = parseEntry(address.substr(0, semicolon))) {
            sockets.push_back(std::move(*socket));
        }
        address = semicolon == std::string_view::npos ? std::string_view()
                                                      : address.substr(semicolon + 1);
    }
    return sockets;
}

std::vector<BusSocket> SessionBusAddress::resolve(const Environment& environment, unsigned uid) {
    // A variable with a value is final: if its list yields no socket, the default paths are not
    // tried. An empty one counts as unset.
    if (auto address = environment("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty()) {
        return parse(*address);
    }
    std::string path;
    if (auto runtime = environment("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
        path = *runtime + "/bus";
    } else {
        path = "/run/user/" + std::to_string(uid) + "/bus";
    }
    // Only the path built here is checked; sockets from an address list are returned without a
    // look at the disk.
    if (!isSocket(path)) return {};
    return {BusSocket{path, false}};
}

}  // namespace bellwick

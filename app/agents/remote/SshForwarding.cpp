/*
 * Works on configuration text alone and touches no files: it builds one text from a list of hosts,
 * and puts an Include line into another or takes it out. Adding and removing share one way of
 * recognising that line, so what withInclude() writes is found again later. Removal goes line by
 * line with the endings kept, which leaves the bytes of the remaining lines as they were.
 */
#include "agents/remote/SshForwarding.h"

#include <algorithm>
#include <vector>

namespace bellwick {
namespace {

constexpr std::string_view header =
    "# Bellwick's own file: `bellwick remote add` and `bellwick remote remove` write it, one Host\n"
    "# block for each host set up, each forwarding the host's ~/.bellwick/agent.sock to this\n"
    "# desktop's agent socket. Edits here are replaced.\n";
// withoutInclude() finds this line by its exact text, so a changed wording would leave the old
// comment behind in configs already written.
constexpr std::string_view includeComment =
    "# Added by `bellwick remote add`: the agent forwarding of the hosts it set up.";
// sun_path, its closing zero included.
constexpr std::size_t socketPathLimit = 108;

// A word of ssh's configuration: quoted when it holds a blank, its "%" not a token.
std::string configWord(std::string_view text) {
    std::string word;
    for (const char c : text) word += c == '%' ? std::string("%%") : std::string(1, c);
    if (word.find_first_of(" \t") != std::string::npos) word = "\"" + word + "\"";
    return word;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> all;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // The line end stays with its line, so joining the pieces gives the text back byte for
        // byte, also when the last line has no ending.
        all.push_back(text.substr(0, end == std::string_view::npos ? text.size() : end + 1));
        text.remove_prefix(all.back().size());
    }
    return all;
}

std::string_view withoutEnding(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// "Include x", "include=x", indented or not, naming bellwick.conf.
bool includesOurs(std::string_view line) {
    line = withoutEnding(line);
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    line.remove_prefix(start);
    // Seven letters and one separator are the least a match needs, and this keeps line[7] in
    // range.
    if (line.size() < 8) return false;
    std::string keyword(line.substr(0, 7));
    std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const char after = line[7];
    return keyword == "include" && (after == ' ' || after == '\t' || after == '=') &&
           line.find(SshForwarding::fileName) != std::string_view::npos;
}

}  // namespace

std::string SshForwarding::file(std::span<const ForwardedHost> hosts) {
    std::string text(header);
    std::vector<std::string> seen;
    for (const auto& host : hosts) {
        // A repeated name keeps its first block; later ones are dropped, even with other sockets.
        if (std::find(seen.begin(), seen.end(), host.host) != seen.end()) continue;
        seen.push_back(host.host);
        text += "\nHost " + host.host + "\n    RemoteForward " + configWord(host.remoteSocket) +
                " " + configWord(host.localSocket) + "\n";
    }
    return text;
}

bool SshForwarding::includes(std::string_view config) {
    const auto all = lines(config);
    return std::any_of(all.begin(), all.end(), includesOurs);
}

std::optional<std::string> SshForwarding::withInclude(std::string_view config,
                                                      std::string_view target) {
    if (includes(config)) return std::nullopt;
    // One CRLF anywhere in the config makes the added lines end in CRLF too.
    const std::string ending = config.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string text =
        std::string(includeComment) + ending + "Include " + configWord(target) + ending;
    if (!config.empty()) text += ending;
    text += config;
    return text;
}

std::optional<std::string> SshForwarding::withoutInclude(std::string_view config) {
    const auto all = lines(config);
    std::string text;
    bool removed = false;
    bool atTop = true;
    bool skipBlank = false;
    // Given the comment, the Include line, a blank line and "Host a", the first two go, skipBlank
    // drops the blank and "Host a" stays. Just one blank is dropped, and none where a kept line
    // came earlier, since atTop is false by then.
    for (const auto line : all) {
        const auto bare = withoutEnding(line);
        if (bare == includeComment || includesOurs(line)) {
            removed = true;
            // The blank line that set the lines added at the top apart goes with them.
            skipBlank = atTop;
            continue;
        }
        if (skipBlank && bare.empty()) {
            skipBlank = false;
            continue;
        }
        skipBlank = false;
        atTop = false;
        text += line;
    }
    // A config that held nothing else gives an empty text, which is not the same as none.
    if (!removed) return std::nullopt;
    return text;
}

std::optional<std::string> SshForwarding::socketPathProblem(std::string_view path) {
    if (path.empty() || path.front() != '/') return "'" + std::string(path) + "' is not absolute";
    // A path of 107 bytes passes and one of 108 does not, as the closing zero needs the last
    // place.
    if (path.size() >= socketPathLimit)
        return "'" + std::string(path) + "' is longer than a socket's path may be (" +
               std::to_string(socketPathLimit - 1) + " bytes)";
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // count as a control character.
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "'" + std::string(path) + "' holds a control character";
    for (const std::string_view bad : {":", "\"", "\\", "${"})
        if (path.find(bad) != std::string_view::npos)
            return "'" + std::string(path) + "' holds '" + std::string(bad) +
                   "', which ssh cannot forward";
    return std::nullopt;
}

}  // namespace bellwick

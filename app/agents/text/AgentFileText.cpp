#include "agents/text/AgentFileText.h"

#include "agents/HookGroups.h"
#include "agents/text/JsonComments.h"
#include "agents/text/JsonTextEdit.h"
#include "agents/text/JsonTextTree.h"

namespace bellwick::agentfile {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Where the JSON text starts: after the byte order mark the agent drops.
std::size_t bodyStart(std::string_view bytes, AgentFileSyntax syntax) {
    return syntax == AgentFileSyntax::commentedJsonAfterBom && bytes.starts_with(byteOrderMark)
               ? byteOrderMark.size()
               : 0;
}

}  // namespace

std::optional<json> parse(std::string_view bytes, AgentFileSyntax syntax) {
    if (syntax == AgentFileSyntax::json) return hookgroups::parseObject(bytes);
    const auto body = bytes.substr(bodyStart(bytes, syntax));
    // JSON.parse takes a byte order mark for a character out of place; the parser here would
    // skip it.
    if (body.starts_with(byteOrderMark)) return std::nullopt;
    return hookgroups::parseObject(JsonComments(body).blanked());
}

std::vector<std::string_view> comments(std::string_view bytes, AgentFileSyntax syntax) {
    if (syntax == AgentFileSyntax::json) return {};
    return JsonComments(bytes.substr(bodyStart(bytes, syntax))).texts();
}

std::optional<std::string> edited(std::string_view bytes, AgentFileSyntax syntax,
                                  const json& before, const json& after) {
    const std::size_t start = bodyStart(bytes, syntax);
    const auto body = bytes.substr(start);
    const JsonComments found(syntax == AgentFileSyntax::json ? std::string_view() : body);
    const std::string blanked =
        syntax == AgentFileSyntax::json ? std::string(body) : found.blanked();
    const auto tree = JsonTextTree::read(blanked);
    if (!tree) return std::nullopt;
    auto text = JsonTextEdit(body, blanked, found).apply(*tree, before, after);
    if (!text) return std::nullopt;
    std::string result = std::string(bytes.substr(0, start)) + *text;
    // What the agent reads from it, and every comment, checked on the result itself.
    const auto reread = parse(result, syntax);
    if (!reread || *reread != after || comments(result, syntax) != found.texts())
        return std::nullopt;
    return result;
}

}  // namespace bellwick::agentfile

/*
 * Handles agents that get a whole file of their own, whose text a subclass supplies through
 * contents(). That text drives installing, removing and the snippet alike, while the static
 * helpers build its opening lines and quote values for script source.
 */
#include "agents/OwnFileInstaller.h"

#include <nlohmann/json.hpp>

#include "agents/AgentTable.h"

namespace bellwick {

OwnFileInstaller::OwnFileInstaller(const AgentRow& row, AgentPorts ports, OwnAgentFile::Rules rules)
    : AgentInstaller(row, std::move(ports)), rules_(std::move(rules)) {}

OwnAgentFile OwnFileInstaller::file() const {
    return OwnAgentFile(ports().files, filePath(), rules_);
}

HookResult OwnFileInstaller::install() {
    if (auto error = tool().install()) return error;
    const auto text = contents(tool().installedPath());
    // An empty text means the path could not be written into the source, so no empty file is left
    // behind for the agent.
    if (text.empty())
        return PlatformError{std::make_error_code(std::errc::illegal_byte_sequence), filePath()};
    return file().install(text);
}

HookResult OwnFileInstaller::uninstall() {
    // The text serves only to tell whether the user changed the file. If it comes out empty it
    // matches nothing, and the file is backed up before it goes.
    return file().uninstall(contents(tool().installedPath()));
}

HookPresence OwnFileInstaller::presence() const { return file().presence(); }

std::string OwnFileInstaller::hooksSnippet() const { return contents(tool().installedPath()); }

std::string OwnFileInstaller::writtenBy(const AgentRow& row, std::string_view commentMark) {
    std::string line(commentMark);
    line.append(" Written by Bellwick, which removes it again when its ")
        .append(row.displayName)
        .append(" switch is turned off.\n");
    return line;
}

std::optional<std::string> OwnFileInstaller::scriptLiteral(std::string_view text) {
    try {
        // A JSON string is also a valid JavaScript literal, quotes included: a"b becomes "a\"b".
        // dump() throws on text that is not UTF-8, which ends as no value.
        return nlohmann::json(std::string(text)).dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> OwnFileInstaller::scriptStart(const AgentRow& row,
                                                         const std::filesystem::path& tool,
                                                         std::string_view beforeTool,
                                                         std::string_view beforeAgent) {
    const auto toolLiteral = scriptLiteral(tool.string());
    const auto agentLiteral = scriptLiteral(row.name);
    if (!toolLiteral || !agentLiteral) return std::nullopt;
    std::string text = writtenBy(row, "//");
    text.append(beforeTool).append(*toolLiteral).append(beforeAgent).append(*agentLiteral);
    return text;
}

}  // namespace bellwick

#include "agents/PiExtensionInstaller.h"

#include <nlohmann/json.hpp>

#include "agents/AgentTable.h"

namespace bellwick {
namespace {

// pi waits for its handlers, so a run in print mode still runs the tool before pi exits; the
// tool takes a few milliseconds, and the time-out bounds it. pi keeps no log of what extensions
// run, and print mode closes the session before the tool is done: nothing is noted.
constexpr std::string_view sourceHead =
    R"(// Written by Bellwick, which removes it again when its )";

constexpr std::string_view sourceTool = R"( switch is turned off.
const tool = )";

constexpr std::string_view sourceAgent = R"(;
const agent = )";

constexpr std::string_view sourceBody = R"(;

export default function (pi) {
  const signal = async (event) => {
    try {
      await pi.exec(tool, [agent, event], { timeout: 5000 });
    } catch {}
  };
)";

constexpr std::string_view sourceTail = "}\n";

std::string literal(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

}  // namespace

PiExtensionInstaller::PiExtensionInstaller(const AgentRow& row, AgentPorts ports)
    : OwnFileInstaller(row, std::move(ports)) {}

std::string PiExtensionInstaller::extensionSource(const AgentRow& row,
                                                  const std::filesystem::path& tool) {
    // JSON strings are JavaScript string literals: the path cannot end the literal early.
    std::string text(sourceHead);
    try {
        text.append(row.displayName).append(sourceTool).append(literal(tool.string()));
        text.append(sourceAgent).append(literal(row.name)).append(sourceBody);
        for (const auto& hook : row.hooks)
            text.append("  pi.on(")
                .append(literal(hook.event))
                .append(", () => signal(")
                .append(literal(hook.word))
                .append("));\n");
    } catch (const nlohmann::json::exception&) {
        return {};
    }
    text.append(sourceTail);
    return text;
}

std::string PiExtensionInstaller::contents(const std::filesystem::path& tool) const {
    return extensionSource(row(), tool);
}

}  // namespace bellwick

#include "agents/PiExtensionInstaller.h"

#include "agents/AgentTable.h"

namespace bellwick {
namespace {

// pi waits for its handlers, so a run in print mode still runs the tool before pi exits; the
// tool takes a few milliseconds, and the time-out bounds it. pi keeps no log of what extensions
// run. The tool's path and the agent word go between the parts, then a handler per hooked
// event.
constexpr std::string_view sourceHead = "const tool = ";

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

}  // namespace

PiExtensionInstaller::PiExtensionInstaller(const AgentRow& row, AgentPorts ports)
    : OwnFileInstaller(row, std::move(ports)) {}

std::string PiExtensionInstaller::extensionSource(const AgentRow& row,
                                                  const std::filesystem::path& tool) {
    auto start = scriptStart(row, tool, sourceHead, sourceAgent);
    if (!start) return {};
    std::string text = std::move(*start).append(sourceBody);
    for (const auto& hook : row.hooks) {
        text.append("  pi.on(").append(scriptLiteral(hook.event).value_or("\"\""));
        text.append(", () => signal(").append(scriptLiteral(hook.word).value_or("\"\""));
        text.append("));\n");
    }
    text.append(sourceTail);
    return text;
}

std::string PiExtensionInstaller::contents(const std::filesystem::path& tool) const {
    return extensionSource(row(), tool);
}

}  // namespace bellwick

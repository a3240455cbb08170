#include "agents/OpenCodePluginInstaller.h"

#include <nlohmann/json.hpp>

#include "agents/AgentTable.h"

namespace bellwick {
namespace {

// OpenCode waits for a plugin's handler, so the tool is started detached and never awaited.
// Subagent sessions go idle too, and have a parent: only the session the user talks to says
// it is done. The agent's display name, the tool's path and its agent word go between the
// parts.
constexpr std::string_view sourceHead =
    R"(// Written by Bellwick, which removes it again when its )";

constexpr std::string_view sourceTool = R"( switch is turned off.
import { spawn } from "node:child_process";

const tool = )";

constexpr std::string_view sourceAgent = R"(;

function signal(event) {
  try {
    const child = spawn(tool, [)";

constexpr std::string_view sourceTail = R"(, event], { detached: true, stdio: "ignore" });
    child.on("error", () => {});
    child.unref();
  } catch {}
}

export const BellwickPlugin = async () => {
  const subagents = new Set();
  return {
    event: async ({ event }) => {
      const properties = (event && event.properties) || {};
      switch (event && event.type) {
        case "session.created":
        case "session.updated":
          if (properties.info && properties.info.parentID) subagents.add(properties.info.id);
          break;
        case "session.deleted":
          if (properties.info) subagents.delete(properties.info.id);
          break;
        case "permission.asked":
        case "question.asked":
          signal("needs_you");
          break;
        case "session.idle":
          if (!subagents.has(properties.sessionID)) signal("done");
          break;
      }
    },
  };
};
)";

}  // namespace

OpenCodePluginInstaller::OpenCodePluginInstaller(const AgentRow& row, AgentPorts ports)
    : OwnFileInstaller(row, std::move(ports)) {}

std::string OpenCodePluginInstaller::pluginSource(const AgentRow& row,
                                                  const std::filesystem::path& tool) {
    // JSON strings are JavaScript string literals: the path cannot end the literal early.
    std::string toolLiteral;
    std::string agentLiteral;
    try {
        toolLiteral = nlohmann::json(tool.string()).dump();
        agentLiteral = nlohmann::json(std::string(row.name)).dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
    std::string text(sourceHead);
    text.append(row.displayName).append(sourceTool).append(toolLiteral);
    text.append(sourceAgent).append(agentLiteral).append(sourceTail);
    return text;
}

std::string OpenCodePluginInstaller::contents(const std::filesystem::path& tool) const {
    return pluginSource(row(), tool);
}

}  // namespace bellwick

#include "agents/OpenCodePluginInstaller.h"

#include "agents/AgentTable.h"

namespace bellwick {
namespace {

// OpenCode waits for a plugin's handler, so the tool is started detached and never awaited.
// Subagent sessions go idle too, and have a parent: only the session the user talks to says
// it is done. The tool's path and the agent word go between the parts.
constexpr std::string_view sourceHead = R"(import { spawn } from "node:child_process";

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
    auto text = scriptStart(row, tool, sourceHead, sourceAgent);
    return text ? text->append(sourceTail) : std::string();
}

std::string OpenCodePluginInstaller::contents(const std::filesystem::path& tool) const {
    return pluginSource(row(), tool);
}

}  // namespace bellwick

#include "agents/OpenCodePluginInstaller.h"

#include <nlohmann/json.hpp>

namespace bellwick {
namespace {

// OpenCode waits for a plugin's handler, so the tool is started detached and never awaited.
// Subagent sessions go idle too, and have a parent: only the session the user talks to says
// it is done.
constexpr std::string_view sourceHead =
    R"(// Written by Bellwick, which removes it again when its OpenCode switch is turned off.
import { spawn } from "node:child_process";

const tool = )";

constexpr std::string_view sourceTail = R"(;

function signal(event) {
  try {
    const child = spawn(tool, ["opencode", event], { detached: true, stdio: "ignore" });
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
    : AgentInstaller(row, std::move(ports)) {}

OwnAgentFile OpenCodePluginInstaller::file() const {
    return OwnAgentFile(ports().files, filePath());
}

std::string OpenCodePluginInstaller::pluginSource(const std::filesystem::path& tool) {
    // A JSON string is a JavaScript string literal: the path cannot end the literal early.
    std::string literal;
    try {
        literal = nlohmann::json(tool.string()).dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
    std::string text(sourceHead);
    text += literal;
    text += sourceTail;
    return text;
}

HookResult OpenCodePluginInstaller::install() {
    if (auto error = tool().install()) return error;
    const auto source = pluginSource(tool().installedPath());
    if (source.empty())
        return PlatformError{std::make_error_code(std::errc::illegal_byte_sequence), filePath()};
    return file().install(source);
}

HookResult OpenCodePluginInstaller::uninstall() {
    return file().uninstall(pluginSource(tool().installedPath()));
}

HookPresence OpenCodePluginInstaller::presence() const { return file().presence(); }

std::string OpenCodePluginInstaller::hooksSnippet() const {
    return pluginSource(tool().installedPath());
}

}  // namespace bellwick

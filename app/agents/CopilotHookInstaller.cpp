/*
 * Registers the tool with Copilot through one whole file, generated from the tool path, instead of
 * merging into a shared document. fileContents() is the single source of that text: install(),
 * uninstall() and hooksSnippet() all use it with the installed tool path. The work on the file
 * itself is left to OwnAgentFile.
 */
#include "agents/CopilotHookInstaller.h"

#include <nlohmann/json.hpp>

#include "agents/HookGroups.h"

namespace bellwick {

using nlohmann::json;

namespace {

// Copilot's notification also reports finished shell commands and the like; only these two
// wait for the user. permissionRequest would fire before auto-approval decides.
constexpr std::string_view waitingTypes = "permission_prompt|elicitation_dialog";
constexpr int timeoutSeconds = 5;

json entry(const std::filesystem::path& tool, std::string_view word) {
    return json{{"type", "command"},
                {"bash", hookgroups::command(tool, "copilot", word)},
                {"timeoutSec", timeoutSeconds}};
}

}  // namespace

CopilotHookInstaller::CopilotHookInstaller(const FileLocations& locations, Files& files,
                                           std::optional<std::filesystem::path> copilotHome)
    : locations_(locations),
      files_(files),
      copilotHome_(std::move(copilotHome)),
      tool_(locations) {}

std::filesystem::path CopilotHookInstaller::filePath() const {
    // A relative or empty override is ignored, as it would depend on the working directory. An
    // override of /data/cp gives /data/cp/hooks/bellwick.json.
    const auto home = copilotHome_ && copilotHome_->is_absolute() ? *copilotHome_
                                                                  : locations_.home() / ".copilot";
    return home / "hooks" / "bellwick.json";
}

OwnAgentFile CopilotHookInstaller::file() const { return OwnAgentFile(files_, filePath()); }

std::string CopilotHookInstaller::fileContents(const std::filesystem::path& tool) {
    // Only this entry gets a matcher; the one for agentStop applies without a filter.
    json needsYou = entry(tool, "needs_you");
    needsYou["matcher"] = waitingTypes;
    const json document{{"version", 1},
                        {"hooks",
                         {{"agentStop", json::array({entry(tool, "done")})},
                          {"notification", json::array({needsYou})}}}};
    // Text that cannot be serialised stays wholly empty, without the newline, so that a failure is
    // not mistaken for content.
    auto text = hookgroups::serialise(document).value_or(std::string());
    if (!text.empty()) text += '\n';
    return text;
}

HookResult CopilotHookInstaller::install() {
    // The tool must be in place before a file that names it is written.
    if (auto error = tool_.install()) return error;
    return file().install(fileContents(tool_.installedPath()));
}

HookResult CopilotHookInstaller::uninstall() {
    return file().uninstall(fileContents(tool_.installedPath()));
}

HookPresence CopilotHookInstaller::presence() const { return file().presence(); }

std::string CopilotHookInstaller::hooksSnippet() const {
    return fileContents(tool_.installedPath());
}

}  // namespace bellwick

/*
 * Puts hooks into an agent's settings file and takes them out again. One class serves both agents:
 * the factories differ only in the layout, the folder and the InvalidAgentFile they pass. Each
 * operation builds a new AgentHookFile through settingsFile() and leaves the document work to it,
 * so no file contents are kept here between calls.
 */
#include "agents/SettingsFileHookInstaller.h"

namespace bellwick {
namespace {

// Gemini CLI parses a hook's output as JSON and counts its time-out in milliseconds. Its
// Notification hook is told which notification it is on standard input.
constexpr AgentHookFile::EventWord geminiHooks[] = {
    {"AfterAgent", "done", "*", "bellwick-done", 5000},
    {"Notification", "notification", "*", "bellwick-needs-you", 5000},
};
constexpr AgentHookFile::Layout geminiShape{"gemini", geminiHooks};

// Qwen Code's idle prompt closes every turn, next to Stop: only the permission prompt is
// registered.
constexpr AgentHookFile::EventWord qwenHooks[] = {
    {"Stop", "done"},
    {"Notification", "notification", "permission_prompt"},
};
constexpr AgentHookFile::Layout qwenShape{"qwen", qwenHooks};

}  // namespace

SettingsFileHookInstaller SettingsFileHookInstaller::gemini(const FileLocations& locations,
                                                            Files& files) {
    // The constructor is private, so an installer always gets a layout and a folder that belong
    // together.
    return {geminiShape, ".gemini", InvalidAgentFile{"~/.gemini/settings.json"}, locations, files};
}

SettingsFileHookInstaller SettingsFileHookInstaller::qwen(const FileLocations& locations,
                                                          Files& files) {
    return {qwenShape, ".qwen", InvalidAgentFile{"~/.qwen/settings.json"}, locations, files};
}

const AgentHookFile::Layout& SettingsFileHookInstaller::geminiLayout() { return geminiShape; }

const AgentHookFile::Layout& SettingsFileHookInstaller::qwenLayout() { return qwenShape; }

// The layout, locations and files are kept as references and must outlive the installer; the two
// layouts here have static storage.
SettingsFileHookInstaller::SettingsFileHookInstaller(const AgentHookFile::Layout& layout,
                                                     std::string folder, InvalidAgentFile invalid,
                                                     const FileLocations& locations, Files& files)
    : layout_(layout),
      folder_(std::move(folder)),
      invalid_(std::move(invalid)),
      locations_(locations),
      files_(files),
      tool_(locations) {}

std::filesystem::path SettingsFileHookInstaller::filePath() const {
    return locations_.home() / folder_ / "settings.json";
}

AgentHookFile SettingsFileHookInstaller::settingsFile() const {
    return AgentHookFile(layout_, HookFile(files_, filePath()), invalid_);
}

// The tool goes first: when that fails, its error is returned before the settings file is touched,
// so no new hook points at a tool that could not be put in place.
HookResult SettingsFileHookInstaller::install() {
    if (auto error = tool_.install()) return error;
    return settingsFile().install(tool_.installedPath());
}

HookResult SettingsFileHookInstaller::uninstall() { return settingsFile().uninstall(); }

HookPresence SettingsFileHookInstaller::presence() const { return settingsFile().presence(); }

// Built from the layout and the tool's path alone, without going through settingsFile().
std::string SettingsFileHookInstaller::hooksSnippet() const {
    return AgentHookFile::snippet(layout_, tool_.installedPath());
}

}  // namespace bellwick

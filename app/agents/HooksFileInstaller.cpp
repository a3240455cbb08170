/*
 * Joins an agent's row, the installed tool's path and the JSON hooks file. Each operation asks the
 * virtual hooksFile() for a new object, so a subclass changes which file all of them use by
 * overriding that alone.
 */
#include "agents/HooksFileInstaller.h"

namespace bellwick {

HooksFileInstaller::HooksFileInstaller(const AgentRow& row, AgentPorts ports)
    : AgentInstaller(row, std::move(ports)) {}

AgentHookFile HooksFileInstaller::hooksFile() const {
    return AgentHookFile(row(), HookFile(ports().files, filePath(), row().syntax), {},
                         HookDocument::object(), ports().mayDropComments);
}

std::string HooksFileInstaller::hookCommand(std::string_view word) const {
    return AgentHookFile::command(row(), tool().installedPath(), word);
}

HookResult HooksFileInstaller::install() {
    // The tool goes first: when its copy fails, the hooks file is left untouched.
    if (auto error = tool().install()) return error;
    return hooksFile().install(tool().installedPath());
}

HookResult HooksFileInstaller::uninstall() { return hooksFile().uninstall(); }

HookPresence HooksFileInstaller::presence() const { return hooksFile().presence(); }

std::string HooksFileInstaller::hooksSnippet() const {
    return AgentHookFile::snippet(row(), tool().installedPath());
}

}  // namespace bellwick

#include "agents/HookScriptInstaller.h"

#include "agents/AgentTable.h"
#include "agents/HookGroups.h"

namespace bellwick {

HookScriptInstaller::HookScriptInstaller(const AgentRow& row, AgentPorts ports)
    : OwnFileInstaller(row, std::move(ports), {0755, true, std::string(row.file)}) {}

std::string HookScriptInstaller::scriptText(const AgentRow& row,
                                            const std::filesystem::path& tool) {
    if (row.hooks.empty()) return {};
    // The agent picks the interpreter by the first line. The tool reads nothing of what the
    // hook is handed.
    std::string text = "#!/bin/sh\n" + writtenBy(row, "#") + "exec ";
    text.append(hookgroups::command(tool, row.name, row.hooks.front().word)).append("\n");
    return text;
}

std::string HookScriptInstaller::contents(const std::filesystem::path& tool) const {
    return scriptText(row(), tool);
}

}  // namespace bellwick

/*
 * Picks the installer class for an agent's row and keeps one installer per row, built when first
 * asked for. Lookup by name and the reset's removal steps both go through operator[], so they
 * share the same objects. Rows are told apart by address, so callers must pass the table's own
 * rows, not copies, and the table must outlive this object.
 */
#include "agents/AgentInstallers.h"

#include <stdexcept>

#include "agents/AdoptingHooksFileInstaller.h"
#include "agents/HookMapFileInstaller.h"
#include "agents/HookScriptInstaller.h"
#include "agents/HooksFileInstaller.h"
#include "agents/OpenCodePluginInstaller.h"
#include "agents/OwnHooksFileInstaller.h"
#include "agents/PiExtensionInstaller.h"

namespace bellwick {

std::unique_ptr<AgentInstaller> makeInstaller(const AgentRow& row, AgentPorts ports) {
    switch (row.kind) {
        case AgentFileKind::sharedHooksFile:
            // The row's sync chooses the class for this kind alone; the other kinds ignore it
            // here.
            if (row.sync == AgentSync::adoptFile)
                return std::make_unique<AdoptingHooksFileInstaller>(row, std::move(ports));
            return std::make_unique<HooksFileInstaller>(row, std::move(ports));
        case AgentFileKind::hookMapFile:
            return std::make_unique<HookMapFileInstaller>(row, std::move(ports));
        case AgentFileKind::ownFile:
            return std::make_unique<OwnHooksFileInstaller>(row, std::move(ports));
        case AgentFileKind::pluginFile:
            return std::make_unique<OpenCodePluginInstaller>(row, std::move(ports));
        case AgentFileKind::extensionFile:
            return std::make_unique<PiExtensionInstaller>(row, std::move(ports));
        case AgentFileKind::hookScript:
            return std::make_unique<HookScriptInstaller>(row, std::move(ports));
    }
    return nullptr;
}

// The lambda keeps the ports and passes a copy to each call, since one set has to serve every row.
AgentInstallers::AgentInstallers(std::span<const AgentRow> rows, AgentPorts ports)
    : AgentInstallers(rows, [ports = std::move(ports)](const AgentRow& row) {
          return makeInstaller(row, ports);
      }) {}

AgentInstallers::AgentInstallers(std::span<const AgentRow> rows, Make make)
    : rows_(rows), make_(std::move(make)), installers_(rows.size()) {}

AgentInstaller& AgentInstallers::operator[](const AgentRow& row) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The index found here is also the row's slot in installers_, which starts out null.
        if (&rows_[i] != &row) continue;
        if (!installers_[i]) installers_[i] = make_(row);
        return *installers_[i];
    }
    throw std::invalid_argument("no installer for agent " + std::string(row.name));
}

AgentInstaller* AgentInstallers::find(std::string_view name) {
    const AgentRow* row = findAgent(rows_, name);
    return row ? &(*this)[*row] : nullptr;
}

std::vector<AgentHookRemoval> AgentInstallers::hookRemovals() {
    std::vector<AgentHookRemoval> removals;
    // Each step refers to the table's own row, not to a loop copy, so it can run after this
    // returns. No installer is made until its step runs.
    for (const auto& row : rows_)
        removals.push_back({row.agentSwitch, [this, &row] { return !(*this)[row].uninstall(); }});
    return removals;
}

}  // namespace bellwick

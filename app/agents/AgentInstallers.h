#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "agents/AgentInstaller.h"
#include "agents/AgentTable.h"
#include "settings/SettingsStore.h"

namespace bellwick {

// The installer of a row's kind: the shared hooks file (the adopting one where the row's sync
// says so), the hook map file, or a file of Bellwick's own: a hooks file, a plugin, an
// extension, a hook script.
std::unique_ptr<AgentInstaller> makeInstaller(const AgentRow& row, AgentPorts ports);

// One installer per agent of a table, each made on first use.
class AgentInstallers {
  public:
    using Make = std::function<std::unique_ptr<AgentInstaller>(const AgentRow& row)>;

    AgentInstallers(std::span<const AgentRow> rows, AgentPorts ports);
    AgentInstallers(std::span<const AgentRow> rows, Make make);
    AgentInstallers(const AgentInstallers&) = delete;
    AgentInstallers& operator=(const AgentInstallers&) = delete;

    std::span<const AgentRow> rows() const { return rows_; }
    // The installer of one of the rows.
    AgentInstaller& operator[](const AgentRow& row);
    // By agent word; none when no row has it.
    AgentInstaller* find(std::string_view name);

    // The reset's hook removal steps, one per agent: true when its hooks are gone. The reset
    // drops the error itself; the agent's switch then keeps its value.
    std::vector<AgentHookRemoval> hookRemovals();

  private:
    std::span<const AgentRow> rows_;
    Make make_;
    std::vector<std::unique_ptr<AgentInstaller>> installers_;  // by row, made on first use
};

}  // namespace bellwick

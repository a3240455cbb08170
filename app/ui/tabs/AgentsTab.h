#pragma once

#include <vector>

#include "qt/UiServices.h"
#include "ui/controls/TabPage.h"

class QCheckBox;

namespace bellwick {

class AgentAlertsSection;
class AgentPanel;
class RemoteHostsSection;

// The coding agents: first what every agent's events do beside their sounds; per agent a switch
// that installs or removes its hooks, what gets written, and its events' sounds; then the machines
// reached over SSH, and the agents still to come. One alert reports installer failures.
class AgentsTab final : public TabPage {
  public:
    static constexpr std::string_view seenKey = "agentsTabSeen";
    static constexpr const char* alertMessage = "Couldn't update agent settings";

    AgentsTab(UiServices& services, QWidget* parent = nullptr);

    // In the order of the agent table.
    AgentPanel& agent(int i) { return *panels_[std::size_t(i)]; }
    int agentCount() const { return int(panels_.size()); }
    AgentAlertsSection& alerts() { return *alerts_; }
    RemoteHostsSection& remoteHosts() { return *remoteHosts_; }
    QCheckBox& sayProjectName() { return *sayProjectName_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showError(const std::string& description);
    QWidget* spokenNameSection();

    UiServices& services_;
    std::vector<AgentPanel*> panels_;
    AgentAlertsSection* alerts_ = nullptr;
    RemoteHostsSection* remoteHosts_ = nullptr;
    QCheckBox* sayProjectName_ = nullptr;
};

}  // namespace bellwick

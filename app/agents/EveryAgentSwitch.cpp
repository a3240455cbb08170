#include "agents/EveryAgentSwitch.h"

#include <algorithm>

namespace bellwick {
namespace {

bool contains(const StringList& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

EveryAgentSwitch::EveryAgentSwitch(AgentInstallers& agents, SettingsStore& store)
    : agents_(agents), store_(store) {}

bool EveryAgentSwitch::isOn() const {
    return std::any_of(agents_.rows().begin(), agents_.rows().end(),
                       [this](const AgentRow& row) { return (store_.*row.agentSwitch)(); });
}

std::vector<EveryAgentSwitch::Failure> EveryAgentSwitch::toggle() {
    return isOn() ? switchOff() : switchOn();
}

std::vector<EveryAgentSwitch::Failure> EveryAgentSwitch::switchOff() {
    std::vector<Failure> failures;
    // Those of an earlier try that are still off stay remembered: one agent that failed to
    // go off must not make the item forget the rest.
    StringList remembered = store_.agentsSwitchedOffFromTray();
    for (const auto& row : agents_.rows()) {
        auto& agentSwitch = store_.*row.agentSwitch;
        if (!agentSwitch()) continue;
        if (!contains(remembered, row.name)) remembered.emplace_back(row.name);
        if (auto error = agents_[row].uninstall())
            failures.push_back({row, std::move(*error)});
        else
            agentSwitch = false;
    }
    store_.agentsSwitchedOffFromTray = std::move(remembered);
    return failures;
}

std::vector<EveryAgentSwitch::Failure> EveryAgentSwitch::switchOn() {
    if (agents_.rows().empty()) return {};
    const StringList remembered = store_.agentsSwitchedOffFromTray();
    const bool any = std::any_of(remembered.begin(), remembered.end(), [this](const auto& name) {
        return findAgent(agents_.rows(), name) != nullptr;
    });
    std::vector<Failure> failures;
    StringList left;
    for (const auto& row : agents_.rows()) {
        const bool wanted = any ? contains(remembered, row.name) : &row == &agents_.rows().front();
        if (!wanted) continue;
        if (auto error = agents_[row].install()) {
            failures.push_back({row, std::move(*error)});
            left.emplace_back(row.name);
        } else {
            store_.*row.agentSwitch = true;
        }
    }
    store_.agentsSwitchedOffFromTray = std::move(left);
    return failures;
}

}  // namespace bellwick

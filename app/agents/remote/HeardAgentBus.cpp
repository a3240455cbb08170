#include "agents/remote/HeardAgentBus.h"

namespace bellwick {

HeardAgentBus::HeardAgentBus(AgentBus& inner, MainQueue& queue, RemoteHeard& heard,
                             std::span<const AgentRow> rows)
    : inner_(inner), queue_(queue), waiting_(std::make_shared<Waiting>(heard)) {
    for (const auto& row : rows)
        for (const auto& event : row.events)
            names_[notificationName(row, event)] = {std::string(row.name),
                                                    std::string(event.member)};
}

bool HeardAgentBus::addObserver(const std::string& name, Handler handler) {
    const auto found = names_.find(name);
    if (found == names_.end()) return inner_.addObserver(name, std::move(handler));
    const std::string agent = found->second.first;
    const std::string event = found->second.second;
    return inner_.addObserver(
        name, [this, agent, event, handler = std::move(handler)](const AgentEventContext& context) {
            if (!context.host.empty()) note(context.host, agent, event, context.project);
            handler(context);
        });
}

void HeardAgentBus::note(const std::string& host, const std::string& agent,
                         const std::string& event, const std::string& project) {
    bool first = false;
    {
        std::lock_guard lock(waiting_->mutex);
        auto& hosts = waiting_->hosts;
        // The socket bounds how many hosts can write at once; this bounds what waits.
        if (hosts.size() >= RemoteHeard::hostLimit && !hosts.contains(host)) return;
        first = hosts.empty();
        hosts[host] = {agent, event, project};
    }
    if (!first) return;
    queue_.post([weak = std::weak_ptr<Waiting>(waiting_)] {
        const auto waiting = weak.lock();
        if (!waiting) return;
        std::map<std::string, Latest> hosts;
        {
            std::lock_guard lock(waiting->mutex);
            hosts.swap(waiting->hosts);
        }
        for (auto& [host, latest] : hosts)
            waiting->heard.record(host, std::move(latest.agent), std::move(latest.event),
                                  std::move(latest.project));
    });
}

}  // namespace bellwick

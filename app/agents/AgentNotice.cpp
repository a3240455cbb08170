#include "agents/AgentNotice.h"

namespace bellwick {

DesktopNotice agentNotice(const AgentRow& agent, const AgentEvent& event,
                          const AgentEventContext& context, std::string_view thisMachine) {
    DesktopNotice notice;
    // Without a session id every event of the agent on that machine shares one notice.
    notice.tag.append(agent.name).append(1, '\n').append(context.host).append(1, '\n');
    notice.tag.append(context.session);
    notice.summary.append(agent.displayName);
    notice.summary.append(event.member == "done" ? " is done" : " needs you");

    // This machine's own events name no machine, as the spoken line does.
    const bool here = context.host.empty() || context.host == thisMachine;
    std::string where = context.project;
    if (!here) where.append(where.empty() ? "on " : " on ").append(context.host);
    notice.body = where;
    if (!context.message.empty()) {
        if (!notice.body.empty()) notice.body.push_back('\n');
        notice.body.append(context.message);
    }
    // A machine's own process ids mean nothing here. The forebears find the terminal window
    // after the shell between has gone.
    if (here && context.agentPid) {
        notice.windowProcesses.push_back(*context.agentPid);
        notice.windowProcesses.insert(notice.windowProcesses.end(), context.agentAncestors.begin(),
                                      context.agentAncestors.end());
    }
    return notice;
}

}  // namespace bellwick

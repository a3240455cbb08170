#include "HookEvent.h"

#include <nlohmann/json.hpp>

namespace bellwick {
namespace {

constexpr std::string_view needsYou = "needs_you";
constexpr std::string_view done = "done";

// None when the agent has no such event (pi and Cline CLI have no "needs you").
std::optional<std::string> nameOf(const AgentRow& agent, std::string_view member) {
    if (const auto* event = findEvent(agent, member)) return notificationName(agent, *event);
    return std::nullopt;
}

}  // namespace

bool inputNeedsYou(const AgentRow& agent, std::string_view input) {
    if (input.empty()) return false;
    const auto document = nlohmann::json::parse(input.begin(), input.end(), nullptr, false);
    if (!document.is_object()) return false;
    const auto type = document.find("notification_type");
    if (type == document.end() || !type->is_string()) return false;
    const auto& text = type->get_ref<const std::string&>();
    for (const auto waiting : agent.waitingTypes) {
        if (text == waiting) return true;
    }
    return false;
}

std::optional<std::string> hookNotificationName(std::span<const std::string_view> args,
                                                const HookInputReader& readInput,
                                                std::span<const AgentRow> agents) {
    // No agent word is Claude Code.
    const std::string_view word = args.empty() ? std::string_view("claude") : args[0];
    const std::optional<std::string_view> event =
        args.size() > 1 ? std::optional<std::string_view>(args[1]) : std::nullopt;

    const AgentRow* agent = findAgent(agents, word);
    if (agent == nullptr) return std::nullopt;
    // Agents whose configuration can filter the event pass their event word; the others pass
    // a notification whose input says whether they wait.
    if (agent->waitingTypes.empty()) return nameOf(*agent, event == needsYou ? needsYou : done);
    if (!event || *event == done) return nameOf(*agent, done);

    const std::optional<std::string> input = readInput();
    if (!input || !inputNeedsYou(*agent, *input)) return std::nullopt;
    return nameOf(*agent, needsYou);
}

}  // namespace bellwick

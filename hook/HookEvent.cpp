#include "HookEvent.h"

#include <array>

#include <nlohmann/json.hpp>

namespace bellwick {
namespace {

constexpr std::string_view kPrefix = "com.bellwick.agent.";
constexpr std::string_view kNeedsYou = "needs_you";
constexpr std::string_view kDone = "done";

// How an agent's hook call is judged. Agents whose configuration can filter the event pass
// their event word; the others pass a notification whose input says whether they wait.
struct AgentRule {
    std::string_view agent;
    // Notification types that mean the agent waits for the user; empty when the event word
    // alone decides ("needs_you", anything else is "done").
    std::span<const std::string_view> waitingTypes;
};

constexpr std::array<std::string_view, 3> kClaudeWaiting = {"permission_prompt", "idle_prompt",
                                                            "elicitation_dialog"};
constexpr std::array<std::string_view, 1> kGeminiWaiting = {"ToolPermission"};
// Qwen Code raises idle_prompt at the end of every turn, right next to Stop.
constexpr std::array<std::string_view, 1> kQwenWaiting = {"permission_prompt"};

constexpr std::array<AgentRule, 6> kAgents = {{
    {"claude", kClaudeWaiting},
    {"codex", {}},
    {"gemini", kGeminiWaiting},
    {"qwen", kQwenWaiting},
    {"copilot", {}},
    {"opencode", {}},
}};

std::string notificationName(std::string_view agent, std::string_view event) {
    std::string name;
    name.reserve(kPrefix.size() + agent.size() + 1 + event.size());
    name.append(kPrefix).append(agent).append(".").append(event);
    return name;
}

bool inputNeedsYou(std::string_view input, std::span<const std::string_view> waitingTypes) {
    if (input.empty()) return false;
    const auto document = nlohmann::json::parse(input.begin(), input.end(), nullptr, false);
    if (!document.is_object()) return false;
    const auto type = document.find("notification_type");
    if (type == document.end() || !type->is_string()) return false;
    const auto& text = type->get_ref<const std::string&>();
    for (const auto waiting : waitingTypes) {
        if (text == waiting) return true;
    }
    return false;
}

}  // namespace

bool claudeInputNeedsYou(std::string_view input) { return inputNeedsYou(input, kClaudeWaiting); }

std::optional<std::string> hookNotificationName(std::span<const std::string_view> args,
                                                const HookInputReader& readInput) {
    const std::string_view agent = args.empty() ? std::string_view("claude") : args[0];
    const std::optional<std::string_view> word =
        args.size() > 1 ? std::optional<std::string_view>(args[1]) : std::nullopt;

    const AgentRule* rule = nullptr;
    for (const auto& candidate : kAgents) {
        if (candidate.agent == agent) rule = &candidate;
    }
    if (rule == nullptr) return std::nullopt;
    if (rule->waitingTypes.empty()) {
        return notificationName(agent, word == kNeedsYou ? kNeedsYou : kDone);
    }
    if (!word || *word == kDone) return notificationName(agent, kDone);

    const std::optional<std::string> input = readInput();
    if (!input || !inputNeedsYou(*input, rule->waitingTypes)) return std::nullopt;
    return notificationName(agent, kNeedsYou);
}

}  // namespace bellwick

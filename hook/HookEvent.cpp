#include "HookEvent.h"

#include <array>

#include <nlohmann/json.hpp>

namespace bellwick {
namespace {

constexpr std::string_view kPrefix = "com.bellwick.agent.";
constexpr std::string_view kNeedsYou = "needs_you";
constexpr std::string_view kDone = "done";

std::string notificationName(std::string_view agent, std::string_view event) {
    std::string name;
    name.reserve(kPrefix.size() + agent.size() + 1 + event.size());
    name.append(kPrefix).append(agent).append(".").append(event);
    return name;
}

}  // namespace

bool claudeInputNeedsYou(std::string_view input) {
    if (input.empty()) return false;
    const auto document = nlohmann::json::parse(input.begin(), input.end(), nullptr, false);
    if (!document.is_object()) return false;
    const auto type = document.find("notification_type");
    if (type == document.end() || !type->is_string()) return false;
    static constexpr std::array<std::string_view, 3> kWaiting = {"permission_prompt", "idle_prompt",
                                                                 "elicitation_dialog"};
    const auto& text = type->get_ref<const std::string&>();
    for (const auto waiting : kWaiting) {
        if (text == waiting) return true;
    }
    return false;
}

std::optional<std::string> hookNotificationName(std::span<const std::string_view> args,
                                                const HookInputReader& readInput) {
    const std::string_view agent = args.empty() ? std::string_view("claude") : args[0];
    const std::optional<std::string_view> word =
        args.size() > 1 ? std::optional<std::string_view>(args[1]) : std::nullopt;

    if (agent == "codex") {
        return notificationName(agent, word == kNeedsYou ? kNeedsYou : kDone);
    }
    if (agent != "claude") return std::nullopt;
    if (!word || *word == kDone) return notificationName(agent, kDone);

    const std::optional<std::string> input = readInput();
    if (!input || !claudeInputNeedsYou(*input)) return std::nullopt;
    return notificationName(agent, kNeedsYou);
}

}  // namespace bellwick

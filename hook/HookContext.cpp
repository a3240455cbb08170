#include "HookContext.h"

#include <nlohmann/json.hpp>

namespace bellwick {
namespace {

std::string_view lastName(std::string_view folder) {
    while (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
    const auto slash = folder.rfind('/');
    if (slash != std::string_view::npos) folder.remove_prefix(slash + 1);
    return folder;
}

std::string text(const nlohmann::json& document, const char* key) {
    const auto it = document.find(key);
    if (it == document.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace

AgentEventContext hookContext(std::string_view host, std::string_view workingFolder,
                              const std::optional<std::string>& input) {
    AgentEventContext context;
    context.host = boundedContextValue(host, AgentEventContext::hostLimit);
    std::string folder(workingFolder);
    if (input) {
        const auto document = nlohmann::json::parse(*input, nullptr, false);
        if (document.is_object()) {
            if (auto cwd = text(document, "cwd"); !cwd.empty()) folder = std::move(cwd);
            context.session =
                boundedContextValue(text(document, "session_id"), AgentEventContext::sessionLimit);
            context.message =
                boundedContextValue(text(document, "message"), AgentEventContext::messageLimit);
            context.reminder = text(document, "notification_type") == "idle_prompt";
        }
    }
    context.project = boundedContextValue(lastName(folder), AgentEventContext::projectLimit);
    return context;
}

}  // namespace bellwick

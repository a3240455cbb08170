#include "HookContext.h"

#include <nlohmann/json.hpp>

namespace bellwick {
namespace {

// A notification's input is small; one padded to the read cap is not parsed a second time.
constexpr std::size_t parseCap = std::size_t{64} * 1024;

std::string_view lastName(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    const auto slash = folder.rfind('/');
    return slash == std::string_view::npos ? folder : folder.substr(slash + 1);
}

std::string text(const nlohmann::json& document, const char* key) {
    const auto it = document.find(key);
    return it != document.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

AgentEventFields hookContext(int parentPid, const std::vector<int>& ancestors,
                             std::string_view workingFolder,
                             const std::optional<std::string>& input) {
    std::string cwd(workingFolder);
    std::string session;
    std::string message;
    if (input && input->size() <= parseCap) {
        const auto document = nlohmann::json::parse(*input, nullptr, false);
        if (document.is_object()) {
            if (auto given = text(document, "cwd"); !given.empty()) cwd = given;
            session = text(document, "session_id");
            message = text(document, "message");
        }
    }
    AgentEventFields fields;
    auto add = [&fields](const char* key, std::string value) {
        if (!value.empty()) fields.emplace_back(key, std::move(value));
    };
    if (parentPid > 1) {
        add("pid", std::to_string(parentPid));
        std::string line;
        for (std::size_t i = 0; i < ancestors.size() && i < AgentEventContext::ancestorsCap; ++i)
            line += (i ? " " : "") + std::to_string(ancestors[i]);
        add("ancestors", std::move(line));
    }
    add("project", boundedText(lastName(cwd), AgentEventContext::projectCap));
    add("session", boundedText(session, AgentEventContext::sessionCap));
    add("message", boundedText(message, AgentEventContext::messageCap));
    return fields;
}

}  // namespace bellwick

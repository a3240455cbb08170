/*
 * Gathers what is known of an agent event into one context, then flattens that context into key
 * and value pairs for the bus. The JSON input is optional: when it is absent, too large or
 * malformed, the host, the working folder and the process ids still make a usable context. The
 * process fields hang together on the agent's pid, and without it none of them is sent.
 */
#include "HookContext.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace bellwick {
namespace {

// A notification's input is small; one padded to the read cap is not parsed a second time.
constexpr std::size_t parseCap = std::size_t{64} * 1024;

// Trailing slashes go first, so "/home/a/proj/" gives "proj"; the root folder "/" gives an empty
// name.
std::string_view lastName(std::string_view folder) {
    while (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
    const auto slash = folder.rfind('/');
    if (slash != std::string_view::npos) folder.remove_prefix(slash + 1);
    return folder;
}

// A missing key and a value of another type both read as empty, so odd input does not throw here.
std::string text(const nlohmann::json& document, const char* key) {
    const auto it = document.find(key);
    if (it == document.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace

AgentEventContext hookContext(std::string_view host, int parentPid,
                              const std::vector<int>& ancestors, std::string_view workingFolder,
                              const std::optional<std::string>& input) {
    AgentEventContext context;
    context.host = boundedContextValue(host, AgentEventContext::hostLimit);
    std::string folder(workingFolder);
    if (input && input->size() <= parseCap) {
        // With exceptions turned off, malformed input yields a discarded value, which fails the
        // object test below.
        const auto document = nlohmann::json::parse(*input, nullptr, false);
        if (document.is_object()) {
            // An absent or empty "cwd" leaves the process's own working folder in place.
            if (auto cwd = text(document, "cwd"); !cwd.empty()) folder = std::move(cwd);
            context.session =
                boundedContextValue(text(document, "session_id"), AgentEventContext::sessionLimit);
            context.message =
                boundedContextValue(text(document, "message"), AgentEventContext::messageLimit);
            context.reminder = text(document, "notification_type") == "idle_prompt";
        }
    }
    context.project = boundedContextValue(lastName(folder), AgentEventContext::projectLimit);
    if (parentPid > 1) {
        context.agentPid = parentPid;
        const std::size_t count = std::min(ancestors.size(), AgentEventContext::ancestorsLimit);
        context.agentAncestors.assign(ancestors.begin(), ancestors.begin() + std::ptrdiff_t(count));
    }
    return context;
}

AgentEventFields busFields(const AgentEventContext& context, std::string_view pidNamespace) {
    AgentEventFields fields;
    auto add = [&fields](std::string_view key, std::string value) {
        // Drops empty values in one place, so the calls below need no checks of their own.
        if (!value.empty()) fields.emplace_back(key, std::move(value));
    };
    // Bounds the texts here too, so a context that was filled in elsewhere also keeps to the
    // limits.
    for (const auto& text : agentContextTexts)
        add(text.key, boundedContextValue(context.*text.value, text.limit));
    if (context.reminder) add("reminder", "1");
    if (!context.agentPid) return fields;
    add("pid", std::to_string(*context.agentPid));
    std::string line;
    // The separator goes before each id but the first: 412 and 97 give "412 97".
    for (std::size_t i = 0; i < context.agentAncestors.size(); ++i)
        line += (i ? " " : "") + std::to_string(context.agentAncestors[i]);
    add("ancestors", std::move(line));
    add("pidns", std::string(pidNamespace));
    return fields;
}

}  // namespace bellwick

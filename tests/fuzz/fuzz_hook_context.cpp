// What the hook tool appends to its signal, over arbitrary hook input and working folders: the
// input is split at its first NUL into the folder and the bytes of standard input. Every value
// must be within its bound and valid UTF-8 without control characters (the bus drops a sender
// whose strings are not), and must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "HookContext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using bellwick::AgentEventContext;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto split = all.find('\0');
    const std::string_view folder = all.substr(0, split);
    const std::optional<std::string> input =
        split == std::string_view::npos ? std::nullopt
                                        : std::optional<std::string>(all.substr(split + 1));
    const auto context = bellwick::hookContext(folder, 4242, {4241, 1}, folder, input);
    const auto fields = bellwick::busFields(context, "pid:[4026531836]");
    if (fields.size() > 7) __builtin_trap();
    for (const auto& [key, value] : fields) {
        if (value.empty() || value.size() > AgentEventContext::messageLimit) __builtin_trap();
        if (bellwick::boundedContextValue(value, value.size()) != value) __builtin_trap();
    }
    if (bellwick::contextOf(fields) != context) __builtin_trap();
    if (context.agentPid != 4242 || context.agentAncestors != std::vector<int>{4241, 1})
        __builtin_trap();
    if (context.host.size() > AgentEventContext::hostLimit ||
        context.project.size() > AgentEventContext::projectLimit ||
        context.session.size() > AgentEventContext::sessionLimit)
        __builtin_trap();
    return 0;
}

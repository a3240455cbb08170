// Event selection over arbitrary arguments and hook input. The input is split into up to
// three NUL-terminated arguments (count from the first byte) and the bytes left for stdin.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HookEvent.h"

namespace {

// Every agent the tool speaks for, whether its notification input decides "needs you", and
// whether it has that event at all.
struct Agent {
    std::string_view name;
    bool readsInput;
    bool needsYou = true;
};
constexpr Agent kAgents[] = {{"claude", true},       {"codex", false},   {"gemini", true},
                             {"qwen", true},         {"copilot", false}, {"opencode", false},
                             {"droid", true},        {"kilo", false},    {"pi", false, false},
                             {"cline", false, false}};

const Agent* findAgent(std::string_view name) {
    for (const auto& agent : kAgents)
        if (agent.name == name) return &agent;
    return nullptr;
}

std::string nameOf(std::string_view agent, std::string_view event) {
    return "com.bellwick.agent." + std::string(agent) + "." + std::string(event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t count = data[0] % 4;
    std::vector<std::string_view> args;
    while (args.size() < count) {
        const auto end = rest.find('\0');
        args.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const std::string input(rest);

    int reads = 0;
    const auto name = bellwick::hookNotificationName(args, [&] {
        ++reads;
        return std::optional<std::string>(input);
    });

    const std::string_view agent = args.empty() ? "claude" : args[0];
    const Agent* known = findAgent(agent);
    const bool mayRead = known && known->readsInput && args.size() > 1 && args[1] != "done";
    if (!known && name) __builtin_trap();
    const bool asksNeedsYou = args.size() > 1 && args[1] == "needs_you";
    if (known && !mayRead && !name && (known->needsYou || !asksNeedsYou)) __builtin_trap();
    if (name && *name != nameOf(agent, "needs_you") && *name != nameOf(agent, "done"))
        __builtin_trap();
    if (known && !known->needsYou && name && *name != nameOf(agent, "done")) __builtin_trap();
    if (reads > (mayRead ? 1 : 0)) __builtin_trap();
    if (mayRead && name && *name != nameOf(agent, "needs_you")) __builtin_trap();
    if (mayRead && name && known->readsInput &&
        !bellwick::inputNeedsYou(bellwick::agent(agent), input))
        __builtin_trap();
    return 0;
}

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

bool isKnownName(const std::string& name) {
    for (const char* known :
         {"com.bellwick.agent.claude.needs_you", "com.bellwick.agent.claude.done",
          "com.bellwick.agent.codex.needs_you", "com.bellwick.agent.codex.done"}) {
        if (name == known) return true;
    }
    return false;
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
    const bool known = agent == "claude" || agent == "codex";
    const bool mayRead = agent == "claude" && args.size() > 1 && args[1] != "done";
    if (name && !isKnownName(*name)) __builtin_trap();
    if (!known && name) __builtin_trap();
    if (known && !mayRead && !name) __builtin_trap();
    if (reads > (mayRead ? 1 : 0)) __builtin_trap();
    if (mayRead && name != std::nullopt &&
        (*name != "com.bellwick.agent.claude.needs_you" || !bellwick::claudeInputNeedsYou(input))) {
        __builtin_trap();
    }
    return 0;
}

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace bellwick {

// Sanitizer runtimes reserve terabytes of address space up front: their helper runs without a
// bound on it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool helperAddressSpaceLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
inline constexpr bool helperAddressSpaceLimited = false;
#else
inline constexpr bool helperAddressSpaceLimited = true;
#endif
#else
inline constexpr bool helperAddressSpaceLimited = true;
#endif

struct LaunchedHelper {
    pid_t pid = -1;
    int input = -1;   // the helper's stdin, our end
    int output = -1;  // the helper's stdout, our end
};

// Starts a helper program on two socket pairs, its stderr on /dev/null. It cannot dump core,
// gets bounded memory and processor time, and is killed when the calling thread ends (with
// it, the app): a file that subverts the decoder costs a sound, never the machine.
std::optional<LaunchedHelper> launchHelper(const std::filesystem::path& program);

}  // namespace bellwick

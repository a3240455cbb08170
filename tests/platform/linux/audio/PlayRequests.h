/*
 * Builds play requests whose callbacks record the outcome in a shared Ending, which the test keeps
 * and inspects later.
 */
#pragma once

#include <filesystem>
#include <memory>

#include "platform/Audio.h"

namespace bellwick::test {

// What a request reported back.
struct Ending {
    bool finished = false;
    bool failed = false;
};

inline PlayRequest request(const std::filesystem::path& file, float volume,
                           const std::shared_ptr<Ending>& ending,
                           std::shared_ptr<AudioPlayback> replaces = nullptr) {
    PlayRequest r;
    r.file = file;
    r.volume = volume;
    r.replaces = std::move(replaces);
    // Both callbacks capture the pointer by value, so the Ending lives as long as they do.
    r.onFinished = [ending] { ending->finished = true; };
    r.onFailed = [ending] { ending->failed = true; };
    return r;
}

}  // namespace bellwick::test

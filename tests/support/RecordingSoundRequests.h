/*
 * Records sound requests in memory instead of playing them. The shorter overloads fill in a
 * default origin and pass on to the longer ones, which append to three parallel vectors, so one
 * index describes the same request in each. A line handed over for speaking waits in a single slot
 * until the next request, of either kind, takes it.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/PlayRule.h"

namespace bellwick::test {

struct SoundRequest {
    std::string operation;  // "single" or "shuffle"
    std::string category;
    std::string defaultKey;
    std::vector<std::string> paths;  // the one path of a single play, if any
    bool operator==(const SoundRequest&) const = default;
};

class RecordingSoundRequests final : public SoundRequests {
  public:
    void playSingle(std::string_view category, std::string_view defaultKey,
                    const std::optional<std::string>& path) override {
        playSingle(category, defaultKey, path, SoundOrigin{});
    }
    void playShuffle(std::string_view category, std::string_view defaultKey,
                     const std::vector<std::string>& paths) override {
        playShuffle(category, defaultKey, paths, SoundOrigin{});
    }
    void playSingle(std::string_view category, std::string_view defaultKey,
                    const std::optional<std::string>& path, const SoundOrigin& origin) override {
        // An absent path becomes an empty list, so a single request without a path compares equal
        // to an expected one that names no paths.
        requests.push_back({"single", std::string(category), std::string(defaultKey),
                            path ? std::vector<std::string>{*path} : std::vector<std::string>{}});
        origins.push_back(origin);
        // Taking the line also empties the slot: after one speakAfterNextSound("hi"), two requests
        // record "hi" and then an empty string.
        spokenLines.push_back(std::exchange(line_, {}));
    }
    void playShuffle(std::string_view category, std::string_view defaultKey,
                     const std::vector<std::string>& paths, const SoundOrigin& origin) override {
        requests.push_back({"shuffle", std::string(category), std::string(defaultKey), paths});
        origins.push_back(origin);
        spokenLines.push_back(std::exchange(line_, {}));
    }
    // A second line set before the next request replaces the first.
    void speakAfterNextSound(std::string line) override { line_ = std::move(line); }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (auto& r : requests) out.push_back(r.defaultKey);
        return out;
    }

    std::vector<SoundRequest> requests;
    std::vector<SoundOrigin> origins;      // one per request
    std::vector<std::string> spokenLines;  // what each request was to say after its sound

  private:
    std::string line_;
};

}  // namespace bellwick::test

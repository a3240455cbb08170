#pragma once

// Homes for benchmarks that compare a library of one custom sound with one of a thousand: the
// custom sounds themselves, and defaults in which every trigger (the battery thresholds too)
// shuffles over all of them.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/MemoryFiles.h"
#include "support/RecordingAppPresence.h"

namespace bellwick::bench {

// `count` custom sounds in the home's custom folder, named "sound 0001.<ext>" and on, of the
// given files in turn (hard links where the file system allows, copies otherwise); their
// paths in order. Empty when one cannot be made.
inline std::vector<std::string> customSounds(const std::filesystem::path& home, std::size_t count,
                                             const std::vector<std::filesystem::path>& from) {
    namespace fs = std::filesystem;
    const fs::path folder = home / ".local/share/Bellwick/CustomSounds";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count && !from.empty(); ++i) {
        const auto& source = from[i % from.size()];
        char name[32];
        std::snprintf(name, sizeof name, "sound %04zu", i + 1);
        const fs::path target = folder / (name + source.extension().string());
        fs::remove(target, ec);
        fs::create_hard_link(source, target, ec);
        if (ec) fs::copy_file(source, target, ec);
        if (ec) return {};
        paths.push_back(target.string());
    }
    return paths;
}

// The defaults.json members that put every trigger in shuffle over the sounds, under the
// store's own keys.
inline nlohmann::json everyTriggerShuffling(const std::vector<std::string>& sounds) {
    class InertQueue final : public MainQueue {
      public:
        void post(std::function<void()>) override {}
        TaskHandle postAfter(Duration, std::function<void()>) override { return {}; }
        TaskHandle repeatEvery(Duration, std::function<void()>) override { return {}; }
        TaskHandle watchReadable(int, std::function<void()>) override { return {}; }
    };
    test::MemoryDefaults defaults;
    InertQueue queue;
    test::FakeLoginItem loginItem;
    test::RecordingAppPresence presence;
    const test::MemoryFiles files;
    const SettingsStore store{
        SettingsPorts{defaults, queue, loginItem, presence, files, Resources{}}};
    nlohmann::json members = nlohmann::json::object();
    for (const auto& row : triggerTable()) {
        members[std::string((store.*row.mode).key())] = "shuffle";
        members[std::string((store.*row.paths).key())] = sounds;
    }
    auto thresholds = store.defaultThresholds();
    for (auto& threshold : thresholds) {
        threshold.customSoundMode = SoundSelectionMode::shuffle;
        threshold.customSoundPaths = sounds;
    }
    members[std::string(store.batteryThresholds.key())] =
        nlohmann::json::parse(encodeBatteryThresholds(thresholds));
    return members;
}

}  // namespace bellwick::bench

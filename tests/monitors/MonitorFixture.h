#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "settings/TriggerTable.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"
#include "support/RecordingSoundRequests.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {

inline void PrintTo(const SoundRequest& r, std::ostream* os) {
    *os << r.operation << "(" << r.category << ", " << r.defaultKey << ", [";
    for (std::size_t i = 0; i < r.paths.size(); ++i) *os << (i ? ", " : "") << r.paths[i];
    *os << "])";
}

// The path a trigger plays in these tests, so a request shows which list it came from.
inline std::string soundFor(std::string_view key) { return "/sounds/" + std::string(key) + ".wav"; }

// A store in virtual time whose every trigger shuffles its own one-sound list.
class MonitorFixture : public ::testing::Test {
  protected:
    MonitorFixture() {
        for (const auto& row : triggerTable()) {
            (store.*row.mode).set(SoundSelectionMode::shuffle);
            (store.*row.paths).set({soundFor(row.defaultSoundKey)});
        }
        store.batteryThresholds.set({});
    }

    // What the fixture's setup makes a trigger of the table request.
    static SoundRequest shuffled(std::string_view key) {
        return {"shuffle", std::string(trigger(key).category), std::string(key), {soundFor(key)}};
    }

    VirtualQueue queue;
    MemoryDefaults defaults;
    PosixFiles files;
    FakeLoginItem loginItem;
    RecordingAppPresence appPresence;
    SettingsStore store{SettingsPorts{defaults, queue, loginItem, appPresence, files, Resources{}}};
    RecordingSoundRequests player;
};

}  // namespace bellwick::test

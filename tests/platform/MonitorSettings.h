#pragma once

#include <string>

#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"
#include "support/RecordingSoundRequests.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {

// A settings store at its defaults and a player that records, for a monitor running on a
// real adapter. The store saves on a queue of its own that nobody advances.
struct MonitorSettings {
    // What a trigger at its default settings requests.
    static SoundRequest shuffled(const char* category, const char* key) {
        return {"shuffle", category, key, {}};
    }
    static SoundRequest single(const char* category, const std::string& key) {
        return {"single", category, key, {}};
    }

    VirtualQueue storeQueue;
    MemoryDefaults defaults;
    PosixFiles files;
    FakeLoginItem loginItem;
    RecordingAppPresence appPresence;
    SettingsStore store{
        SettingsPorts{defaults, storeQueue, loginItem, appPresence, files, Resources{}}};
    RecordingSoundRequests player;
};

}  // namespace bellwick::test

#pragma once

#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {

// A real settings store on in-memory defaults and virtual time.
struct TestStore {
    MemoryDefaults defaults;
    PosixFiles files;
    VirtualQueue queue;
    FakeLoginItem loginItem;
    RecordingAppPresence presence;
    SettingsStore store{SettingsPorts{defaults, queue, loginItem, presence, files, Resources{}}};
};

}  // namespace bellwick::test

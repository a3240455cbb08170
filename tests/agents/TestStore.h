#pragma once

#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {

// A real settings store (or a test's store that keeps more settings) on in-memory defaults and
// virtual time.
template <typename Store = SettingsStore>
struct BasicTestStore {
    MemoryDefaults defaults;
    PosixFiles files;
    VirtualQueue queue;
    FakeLoginItem loginItem;
    RecordingAppPresence presence;
    Store store{SettingsPorts{defaults, queue, loginItem, presence, files, Resources{}}};
};
using TestStore = BasicTestStore<>;

}  // namespace bellwick::test

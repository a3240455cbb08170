/*
 * Gives settings tests a real SettingsStore whose surroundings are fakes they can inspect and
 * steer, apart from the file access, which is real and reads a temporary sound tree. A test calls
 * make() before touching the store; calling it again acts as a restart, because the new store
 * loads from the same defaults.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SoundsTree.h"
#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "support/CapturingLog.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {

// A store over memory defaults, the virtual queue and a small built-in sound tree with a voice
// line for every default sound name.
struct StoreFixture {
    SoundsTree tree{{
        "Valley Girl/Charger In 1.mp3",
        "Thick Australian/Charger In 2.mp3",
        "Valley Girl/Charger Off 1.mp3",
        "Valley Girl/Battery Full 1.mp3",
        "Valley Girl/CPU 1.mp3",
        "Valley Girl/Wifi On 1.mp3",
        "Valley Girl/Wifi Off 1.mp3",
        "Valley Girl/USB In 1.mp3",
        "Valley Girl/USB Out 1.mp3",
        "Valley Girl/Agent Needs You 1.mp3",
        "Valley Girl/Agent Done 1.mp3",
        "Valley Girl/Battery 50% 1.mp3",
        "Valley Girl/Battery Low 1.mp3",
        "Valley Girl/Battery Very Low 1.mp3",
        "Meme/Bruh.mp3",
        "Meme/Thud.m4a",
    }};
    MemoryDefaults defaults;
    PosixFiles files;
    VirtualQueue queue;
    FakeLoginItem login;
    RecordingAppPresence presence;
    CapturingLog log;
    // Declared last and so destroyed first, while the objects it was built on still exist.
    std::unique_ptr<SettingsStore> store;

    SettingsStore& make() {
        // The old store must go before the new one is built, or two would share the same ports for
        // a moment. References from an earlier make() dangle after this.
        store.reset();
        store = std::make_unique<SettingsStore>(
            SettingsPorts{defaults, queue, login, presence, files, tree.resources(), &log});
        return *store;
    }
    std::vector<std::string> defaultsOf(std::string_view key) const {
        return defaultSoundPaths(files, tree.resources(), key);
    }
    Bytes bytes(std::string_view text) const { return Bytes(text.begin(), text.end()); }
    std::string text(const DefaultsValue& v) const {
        const auto& b = std::get<Bytes>(v);
        return std::string(b.begin(), b.end());
    }
};

}  // namespace bellwick::test

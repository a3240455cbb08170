/*
 * Gives sound tests a settings store and a sound library over a temporary home, with fakes around
 * them and a virtual queue for time. The constructor lays out the paths and built-in files; a test
 * then calls build, which makes the store and then the library on it. The library posts its scan
 * results through counting, which wraps the queue, so settle can wait for a known number of posts
 * and then run them. A scan started later goes through scanning, which waits the same way.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>

#include "platform/FileLocations.h"
#include "settings/SettingsStore.h"
#include "sounds/SoundLibrary.h"
#include "support/CapturingLog.h"
#include "support/CountingQueue.h"
#include "support/FakeLoginItem.h"
#include "support/MemoryDefaults.h"
#include "support/RecordingAppPresence.h"
#include "support/ScriptedFiles.h"
#include "support/TempDir.h"
#include "support/TempLocations.h"
#include "support/VirtualQueue.h"

namespace bellwick::test {

// A temp HOME with a small built-in Sounds tree, a store and a library on virtual time.
class SoundsFixture : public ::testing::Test {
  protected:
    SoundsFixture() {
        locations.homeDir = temp / "home";
        locations.support = temp / "home/.local/share";
        locations.resources = temp / "share";
        for (auto* file :
             {"Thick Australian/USB In 1.mp3", "Thick Australian/USB In 2.mp3",
              "Thick Australian/CPU 1.mp3", "Valley Girl/USB In 1.mp3",
              "Valley Girl/Charger Off 1.mp3", "Meme/Thud.m4a", "Meme/Rizz.m4a", "Meme/Bruh.mp3"})
            builtIn(file);
    }

    // Writes the file on each call and returns its path, so tests also use it to name a sound that
    // is already there. The relative path goes into the bytes, which makes the files differ in
    // content.
    std::string builtIn(const std::string& relative) const {
        return temp.write("share/Sounds/" + relative, "ID3 " + relative).string();
    }
    std::filesystem::path customDir() const { return *locations.support / "Bellwick/CustomSounds"; }

    void build() {
        store = std::make_unique<SettingsStore>(SettingsPorts{
            defaults, queue, loginItem, presence, files, Resources{locations.resources}});
        buildLibrary();
    }
    void buildLibrary() {
        library.reset();
        // Read before the library is made, because its first scan may post at any moment after
        // that. If 3 posts were counted so far, settle waits for the 4th.
        int before = counting.posts;
        library = std::make_unique<SoundLibrary>(
            SoundLibraryPorts{*store, defaults, locations, files, counting,
                              Resources{locations.resources}, log, fatal});
        settle(before + 1);
    }

    // Waits until background work has handed back `total` results, then runs them.
    void settle(int total) {
        queue.runUntil([&] { return counting.posts >= total; });
        // A counted post has been queued but not yet run, so the results reach the library only
        // through this call.
        queue.runPending();
        // ASSERT_GE needs a function that returns void, and on failure it leaves settle alone; the
        // caller carries on.
        ASSERT_GE(counting.posts, total) << "a custom-directory scan never reported";
    }
    // Runs an operation that starts one scan, and waits for it.
    template <typename F>
    auto scanning(F&& operation) {
        int before = counting.posts;
        // The result is kept across the wait, so the operation has to return a value.
        auto result = operation();
        settle(before + 1);
        return result;
    }

    // A file's bytes, exactly.
    static std::string contents(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::vector<std::string> customNames() const {
        std::vector<std::string> names;
        for (auto& p : library->customSounds()) names.push_back(p.filename().string());
        return names;
    }

    // The order of these members matters. The directory, queue and fakes are destroyed after the
    // store and the library that were given them, and the library goes before the store.
    TempDir temp;
    TempLocations locations;
    MemoryDefaults defaults;
    ScriptedFiles files;  // the real disk, with failures a test scripts
    VirtualQueue queue;
    CountingQueue counting{queue};
    FakeLoginItem loginItem;
    RecordingAppPresence presence;
    CapturingLog log;
    std::function<void(std::string_view)> fatal;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SoundLibrary> library;
};

}  // namespace bellwick::test

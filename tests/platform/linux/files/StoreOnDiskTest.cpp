// The settings store over the real defaults file and autostart entry in a temp home.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/linux/files/JsonFileDefaults.h"
#include "platform/linux/files/PosixFiles.h"
#include "platform/linux/files/XdgFileLocations.h"
#include "platform/linux/session/XdgAutostartLoginItem.h"
#include "settings/SettingsStore.h"
#include "support/CapturingLog.h"
#include "support/RecordingAppPresence.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/VirtualQueue.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Makes a small executable script to serve as the program that the locations and the autostart
// entry are given.
fs::path program(const test::TempDir& dir) {
    auto file = dir.write("bin/bellwick", "#!/bin/sh\n");
    fs::permissions(file, fs::perms(0755));
    return file;
}

// The order of the members matters. login is built from locations, which is built from a file in
// home, so each must come after what it uses. store is last and is therefore destroyed first,
// before the defaults, the queue and the other parts it was given.
class StoreOnDisk : public ::testing::Test {
  protected:
    StoreOnDisk()
        : locations(program(home), {{"HOME", home.path().string()}}),
          login(files, locations.configHome(), locations.executable()) {
        // The sounds are empty files, as the tests care about names and not content. With just one
        // USB and one CPU sound present, the default paths are predictable and other events have
        // no default at all.
        home.write("res/Sounds/Valley Girl/USB In 1.mp3", "");
        home.write("res/Sounds/Valley Girl/CPU 1.mp3", "");
    }
    // Stands for a restart of the program. The old store goes first because it was built over the
    // old defaults object, and a new JsonFileDefaults then reads the file afresh. The queue, the
    // login item and the presence recorder are carried over. The caller has to assign the result
    // to store.
    std::unique_ptr<SettingsStore> start() {
        store.reset();
        defaults =
            std::make_unique<JsonFileDefaults>(files, JsonFileDefaults::defaultFile(locations));
        return std::make_unique<SettingsStore>(SettingsPorts{
            *defaults, queue, login, presence, files, Resources{home.path() / "res"}});
    }
    // HOME is the one variable passed to the locations, so the config home falls back to .config
    // below it.
    fs::path file() const { return home.path() / ".config/bellwick/defaults.json"; }
    json document() const { return json::parse(files.read(file()).bytes); }
    std::string sound(const std::string& name) const {
        return (home.path() / "res/Sounds/Valley Girl" / name).string();
    }

    test::TempDir home;
    PosixFiles files;
    XdgFileLocations locations;
    XdgAutostartLoginItem login;
    test::VirtualQueue queue;
    test::RecordingAppPresence presence;
    std::unique_ptr<JsonFileDefaults> defaults;
    std::unique_ptr<SettingsStore> store;
};

TEST_F(StoreOnDisk, FirstStartStoresTwoFlagsAndRegistersTheLoginItemOnce) {
    store = start();
    // The whole document is compared, so a first start must not write the default values of the
    // settings.
    EXPECT_EQ(document(), json::parse(R"({"launchAtLoginConfigured": true,
                                          "didMigrateCheekyIrishMan": true})"));
    EXPECT_TRUE(fs::exists(login.file()));
    EXPECT_TRUE(store->launchAtLogin());

    // The stored flag is what makes the difference: it says that the login item was set up once,
    // so the second start leaves the user's removal alone. launchAtLogin() follows the entry on
    // disk and not a stored value.
    fs::remove(login.file());  // the user removed it in the desktop's settings
    store = start();
    EXPECT_FALSE(fs::exists(login.file()));
    EXPECT_FALSE(store->launchAtLogin());
}

TEST_F(StoreOnDisk, SavedSettingsComeBackAfterARestart) {
    store = start();
    store->cooldownSeconds = 3.5;
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = {"/custom/a.mp3", sound("USB In 1.mp3")};
    // Works on a copy and assigns it back whole. Without a stored list there are five thresholds,
    // as other tests here show, and cutting them to two makes the result differ from the defaults.
    auto thresholds = store->batteryThresholds();
    thresholds.resize(2);
    thresholds[1].percentage = 15;
    store->batteryThresholds = thresholds;
    // The queue runs on virtual time, so no real waiting is needed. One second is enough for the
    // save to happen.
    queue.advanceSeconds(1);
    // Readable: the records themselves, in their fields' order.
    const auto stored = document()["batteryThresholds"];
    ASSERT_TRUE(stored.is_array());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["percentage"], 15);
    // The plain json type sorts its keys, so "id" would not come first there. The ordered type
    // keeps the order in the file, which is what is checked.
    EXPECT_EQ(nlohmann::ordered_json::parse(files.read(file()).bytes)["batteryThresholds"][0]
                  .begin()
                  .key(),
              "id");

    store = start();
    EXPECT_EQ(store->cooldownSeconds(), 3.5);
    EXPECT_EQ(store->usbPlugSoundMode(), SoundSelectionMode::single);
    EXPECT_EQ(store->usbPlugSoundPaths(), (PathList{"/custom/a.mp3", sound("USB In 1.mp3")}));
    EXPECT_EQ(store->batteryThresholds(), thresholds);
}

TEST_F(StoreOnDisk, HandWrittenThresholdsAreReadAndUnusableOnesKept) {
    // The record has neither an id nor a sound mode. A person writing the file by hand may leave
    // them out.
    home.write(".config/bellwick/defaults.json", R"({"launchAtLoginConfigured": true,
        "batteryThresholds": [{"percentage": 75, "enabled": true}]})");
    store = start();
    ASSERT_EQ(store->batteryThresholds().size(), 1u);
    EXPECT_EQ(store->batteryThresholds()[0].percentage, 75);
    // Saving writes the record back in full, with the missing fields filled in and the given
    // percentage kept.
    store->saveNow();
    auto written = document()["batteryThresholds"];
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["percentage"], 75);
    EXPECT_EQ(written[0]["customSoundMode"], "single");
    EXPECT_TRUE(written[0]["id"].is_string());

    // The old base64 form still reads.
    auto legacy = std::string(R"({"batteryThresholds": {"$data": ")") +
                  "W3sicGVyY2VudGFnZSI6MzAsImVuYWJsZWQiOmZhbHNlfV0=" + R"("}})";  // 30 %, off
    // Replacing the file does not touch the running store. The start after it opens a new defaults
    // object, which reads the new text.
    home.write(".config/bellwick/defaults.json", legacy);
    store = start();
    ASSERT_EQ(store->batteryThresholds().size(), 1u);
    EXPECT_EQ(store->batteryThresholds()[0].percentage, 30);

    // A misspelled field name makes the record unusable, although it is valid JSON.
    const std::string typo = R"([{"percentage": 75, "enabeld": true}])";
    home.write(".config/bellwick/defaults.json",
               R"({"cpuSoundPaths": [1, 2], "batteryThresholds": )" + typo + "}");
    test::CapturingLog log;
    defaults = std::make_unique<JsonFileDefaults>(files, file());
    // Put together by hand and not by start(), because the log has to be passed in as well.
    store = std::make_unique<SettingsStore>(SettingsPorts{*defaults, queue, login, presence, files,
                                                          Resources{home.path() / "res"}, &log});
    EXPECT_EQ(store->batteryThresholds().size(), 5u);
    // The store falls back to its defaults in memory, but a save must not write them over values
    // it could not use. The user can then still correct the typo. The volume, which was not in the
    // file, is written as usual.
    store->saveNow();
    EXPECT_EQ(document()["batteryThresholds"], json::parse(typo));
    EXPECT_EQ(document()["cpuSoundPaths"], json::parse("[1, 2]"));
    EXPECT_EQ(store->cpuSoundPaths(), PathList{sound("CPU 1.mp3")});
    EXPECT_EQ(document()["globalVolume"], 0.7);
    // One line for each value that could not be used, naming its key.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("\"batteryThresholds\""), std::string::npos);
    EXPECT_NE(log.lines[1].find("\"cpuSoundPaths\""), std::string::npos);
}

TEST_F(StoreOnDisk, BadStoredDataLoadsTheFallbacks) {
    auto notJson = std::string("{\"$data\": \"") + "bm90IGpzb24=" + "\"}";  // "not json"
    home.write(".config/bellwick/defaults.json",
               R"({"globalMute": "yes", "globalVolume": true, "showInDock": 1,
                   "usbPlugSoundMode": "Single", "usbPlugSoundPaths": ["/a.mp3", "/b.mp3"],
                   "cpuSoundMode": "single", "cpuSoundPaths": [],
                   "wifiConnectSoundPaths": 5, "wifiConnectSoundPath": "/legacy.mp3",
                   "launchAtLoginConfigured": true, "didMigrateCheekyIrishMan": true,
                   "batteryThresholds": )" +
                   notJson + "}");
    store = start();
    // Text is not taken for a bool, true is not taken for a volume of 1, and the number 1 does not
    // switch the dock setting on. Each falls back to its default.
    EXPECT_FALSE(store->globalMute());
    EXPECT_EQ(store->globalVolume(), 0.7);
    EXPECT_FALSE(store->showInDock());
    // The mode names are case-sensitive, so "Single" does not count, and the mode falls back to
    // shuffle.
    EXPECT_EQ(store->usbPlugSoundMode(), SoundSelectionMode::shuffle);
    EXPECT_EQ(store->cpuSoundPaths(), PathList{sound("CPU 1.mp3")});
    // The stored mode "single" is valid, but it came with an empty list. The mode falls back
    // together with the paths.
    EXPECT_EQ(store->cpuSoundMode(), SoundSelectionMode::shuffle);
    // The path stored under wifiConnectSoundPath is not taken up either.
    EXPECT_TRUE(store->wifiConnectSoundPaths().empty());  // no such default in this tree
    EXPECT_EQ(store->batteryThresholds().size(), 5u);

    home.write(".config/bellwick/defaults.json", "\x01garbage");
    store = start();
    // start() has replaced the defaults object, so this asks the one that met the garbage.
    ASSERT_TRUE(defaults->setAside());
    EXPECT_EQ(files.read(*defaults->setAside()).bytes, "\x01garbage");
    EXPECT_EQ(store->batteryThresholds().size(), 5u);
    store->saveNow();
    EXPECT_EQ(document()["globalVolume"], 0.7);
    // The save created a new file at the usual path and left the copy that was set aside
    // unchanged.
    EXPECT_EQ(files.read(*defaults->setAside()).bytes, "\x01garbage");
}

// Fills the disk a folder is on, as far as a file can go.
void fill(const fs::path& folder) {
    std::ofstream out(folder / "filler", std::ios::binary);
    const std::string block(4096, '\0');
    // Flushing after each block brings the failure out at once, where otherwise it could stay
    // hidden in the stream's buffer. The loop ends with the first block that does not fit.
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
}

TEST_F(StoreOnDisk, ASaveThatFailsSaysWhyKeepsTheSettingsAndTheNextChangeSavesThemAll) {
    struct Broken {
        const char* what;
        bool smallDisk;
        std::errc error;
    };
    const Broken cases[] = {
        {"the config folder made read-only", false, std::errc::permission_denied},
        {"a full disk", true, std::errc::no_space_on_device},
    };
    // The folder is the point of failure in both cases, since a save needs to create a file in it.
    const auto folder = file().parent_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Folder permissions do not hold root back, so the body has to run as another user, who
        // needs the home folder to be his own.
        test::Confinement confinement{.owned = home.path()};
        // With a small disk of its own under the folder, filling it does not use up the space of
        // the machine.
        if (c.smallDisk) confinement.smallDisk = folder;
        auto problem = test::runUnprivileged(confinement, [&] {
            store = start();
            std::vector<std::error_code> told;
            auto observation =
                store->subscribeToSaveFailures([&](const auto& error) { told.push_back(error); });
            // Starting has already stored the two flags, so there is content that a failed save
            // could damage.
            const auto before = files.read(file()).bytes;
            if (c.smallDisk)
                fill(folder);
            else
                fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            store->cooldownSeconds = 3.5;
            // Each setting gets its own save, so this makes two failures in a row with the same
            // error. Subscribers are told of the first alone.
            queue.advanceSeconds(1);
            store->globalVolume = 0.25;
            queue.advanceSeconds(1);
            EXPECT_EQ(store->saveError(), std::make_error_code(c.error));
            EXPECT_EQ(told, std::vector<std::error_code>{std::make_error_code(c.error)})
                << "told once while it lasts";
            EXPECT_EQ(store->cooldownSeconds(), 3.5) << "the setting stays in effect";
            EXPECT_EQ(files.read(file()).bytes, before) << "the file stays whole";

            // Both repairs run in either case. Where there is no filler, removing it does nothing.
            fs::permissions(folder, fs::perms::owner_all);
            fs::remove(folder / "filler");
            // The failed changes are not tried again by this test itself. A change to a third
            // setting causes the save, which has to bring the two earlier ones along.
            store->showInDock = true;
            queue.advanceSeconds(1);
            EXPECT_FALSE(store->saveError());
            // The second call comes with the recovery, so a subscriber also learns that the
            // trouble is over.
            EXPECT_EQ(told.size(), 2u);
            EXPECT_EQ(document()["cooldownSeconds"], 3.5) << "the earlier changes come along";
            EXPECT_EQ(document()["globalVolume"], 0.25);
            EXPECT_EQ(document()["showInDock"], true);
            // Ends the store while the list that its callback writes to still exists.
            store.reset();
        });
        EXPECT_EQ(problem, "");
    }
}

}  // namespace
}  // namespace bellwick

/*
 * Checks what a settings store makes of the stored values when it is built. Most tests fill the
 * fixture's defaults, call make() and compare the loaded settings; a second make() on the same
 * defaults acts as the next start. Values that are absent or unusable give the default, and an
 * absent sound list first tries an older key with a single path. Several tests also look at the
 * defaults afterwards, since loading writes little: two flags and a one-time folder rename.
 * Everything else waits for a save.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "StoreFixture.h"
#include "agents/AgentTable.h"
#include "settings/TriggerTable.h"

namespace bellwick {
namespace {

using enum SoundSelectionMode;

class StoreLoad : public ::testing::Test, protected test::StoreFixture {};

TEST_F(StoreLoad, FirstStartTakesEveryDefaultAndWritesOnlyTheTwoFlags) {
    auto& s = make();
    EXPECT_FALSE(s.globalMute());
    EXPECT_EQ(s.globalVolume(), 0.7);
    EXPECT_EQ(s.cooldownSeconds(), 1.0);
    EXPECT_FALSE(s.showInDock());
    EXPECT_FALSE(s.sayProjectName());
    EXPECT_TRUE(s.launchAtLogin());
    EXPECT_TRUE(s.batteryEnabled() && s.cpuEnabled() && s.wifiEnabled() && s.usbEnabled());
    for (const auto& agent : agentTable()) EXPECT_FALSE((s.*agent.agentSwitch)()) << agent.name;
    EXPECT_EQ(s.cpuThresholdPercent(), 90.0);
    EXPECT_EQ(s.cpuSustainedSeconds(), 10.0);
    EXPECT_EQ(s.wifiLatencyThresholdMs(), 200.0);
    EXPECT_EQ(s.wifiPingIntervalSeconds(), 10.0);
    for (const auto& row : triggerTable()) {
        if (row.ownSwitch) {
            EXPECT_TRUE((s.*row.ownSwitch)()) << row.name;
        }
        EXPECT_EQ((s.*row.mode)(), shuffle) << row.name;
        // Without this check, a key with no default sounds would pass the next line by comparing
        // two empty lists.
        EXPECT_FALSE((s.*row.paths)().empty()) << row.name;
        EXPECT_EQ((s.*row.paths)(), defaultsOf(row.defaultSoundKey)) << row.name;
    }
    ASSERT_EQ(s.batteryThresholds().size(), 5u);
    const std::int64_t levels[] = {50, 20, 10, 5, 1};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& t = s.batteryThresholds()[i];
        EXPECT_EQ(t.percentage, levels[i]);
        EXPECT_TRUE(t.enabled);
        EXPECT_EQ(t.customSoundMode, shuffle);
        EXPECT_EQ(t.customSoundPaths, defaultsOf(t.defaultSoundKey()));
        EXPECT_FALSE(t.customSoundPaths.empty());
    }
    EXPECT_NE(s.batteryThresholds()[0].id, s.batteryThresholds()[1].id);
    EXPECT_TRUE(s.agentsSwitchedOffFromTray().empty());

    EXPECT_EQ(login.registerCalls, 1);
    // The whole map is compared, so a default value written during the load would fail the test.
    const std::map<std::string, DefaultsValue> written{{"launchAtLoginConfigured", true},
                                                       {"didMigrateCheekyIrishMan", true}};
    EXPECT_EQ(defaults.values, written);
    EXPECT_FALSE(s.hasPendingSave());

    // The stored launchAtLoginConfigured flag keeps the second start from registering again.
    make();
    EXPECT_EQ(login.registerCalls, 1);
}

TEST_F(StoreLoad, LoginItemIsRegisteredOnceWhateverTheOutcome) {
    login.registerOutcome = LoginItemStatus::requiresApproval;
    // The request was made but not granted, so the setting reads false. The flag is stored even
    // so, and later starts do not ask again.
    EXPECT_FALSE(make().launchAtLogin());
    EXPECT_EQ(defaults.get<bool>("launchAtLoginConfigured"), true);
    login.current = LoginItemStatus::notRegistered;
    EXPECT_FALSE(make().launchAtLogin());
    EXPECT_EQ(login.registerCalls, 1);
    defaults.values["launchAtLoginConfigured"] = false;  // present counts, not the value
    // The setting follows the current state of the login item, not a stored value, so it turns
    // true without another registration.
    login.current = LoginItemStatus::enabled;
    EXPECT_TRUE(make().launchAtLogin());
    EXPECT_EQ(login.registerCalls, 1);
}

// One stored state of the USB plug trigger and what has to be loaded from it.
struct BlockCase {
    const char* what;
    std::map<std::string, DefaultsValue> stored;
    std::vector<std::string> paths;  // empty: the default list
    SoundSelectionMode mode;
};

TEST_F(StoreLoad, TriggerBlockReadsListLegacyKeyAndMode) {
    const StringList two{"/u/a.mp3", "/u/b.mp3"}, one{"/u/a.mp3"};
    // The rules behind the rows: a list key that is present hides the legacy key, even with the
    // wrong type. A stored mode counts only in lower case; otherwise the number of paths decides,
    // so "Single" with one path gives single and "Shuffle" with two gives shuffle. When no usable
    // path is left, the default list is taken together with shuffle, and a stored "single" is
    // ignored.
    const std::vector<BlockCase> cases{
        {"single with empty list",
         {{"usbPlugSoundMode", "single"}, {"usbPlugSoundPaths", StringList{}}},
         {},
         shuffle},
        {"capitalised mode, two",
         {{"usbPlugSoundMode", "Shuffle"}, {"usbPlugSoundPaths", two}},
         two,
         shuffle},
        {"capitalised mode, one",
         {{"usbPlugSoundMode", "Single"}, {"usbPlugSoundPaths", one}},
         one,
         single},
        {"stored mode wins",
         {{"usbPlugSoundMode", "shuffle"}, {"usbPlugSoundPaths", one}},
         one,
         shuffle},
        {"no mode, two", {{"usbPlugSoundPaths", two}}, two, shuffle},
        {"mode of wrong type",
         {{"usbPlugSoundMode", 1.0}, {"usbPlugSoundPaths", one}},
         one,
         single},
        {"legacy only", {{"usbPlugSoundPath", "/u/old.mp3"}}, {"/u/old.mp3"}, single},
        {"legacy and mode",
         {{"usbPlugSoundPath", "/u/old.mp3"}, {"usbPlugSoundMode", "shuffle"}},
         {"/u/old.mp3"},
         shuffle},
        {"legacy empty", {{"usbPlugSoundPath", ""}}, {}, shuffle},
        {"legacy of wrong type", {{"usbPlugSoundPath", true}}, {}, shuffle},
        {"list of wrong type hides legacy",
         {{"usbPlugSoundPaths", 3.0}, {"usbPlugSoundPath", "/u/old.mp3"}},
         {},
         shuffle},
        {"list beats legacy",
         {{"usbPlugSoundPaths", one}, {"usbPlugSoundPath", "/u/old.mp3"}},
         one,
         single},
    };
    for (const auto& c : cases) {
        // Replaces the whole map, so no key of the previous case can leak into this one.
        defaults.values = c.stored;
        auto& s = make();
        auto expected = c.paths.empty() ? defaultsOf("usb_plug") : c.paths;
        EXPECT_EQ(s.usbPlugSoundPaths(), expected) << c.what;
        EXPECT_EQ(s.usbPlugSoundMode(), c.mode) << c.what;
    }
}

TEST_F(StoreLoad, LegacyKeyIsReplacedByTheListAtTheFirstSaveAndKept) {
    defaults.values["usbPlugSoundPath"] = "/u/old.mp3";
    auto& s = make();
    // The load took the old path into memory only; this save is what writes it under the list key,
    // with the mode derived from its one path.
    s.saveNow();
    EXPECT_EQ(defaults.get<StringList>("usbPlugSoundPaths"), StringList{"/u/old.mp3"});
    EXPECT_EQ(defaults.get<std::string>("usbPlugSoundMode"), "single");
    EXPECT_EQ(defaults.get<std::string>("usbPlugSoundPath"), "/u/old.mp3");
    // The list key exists by now, so a later change to the legacy key has no effect.
    defaults.values["usbPlugSoundPath"] = "/u/ignored.mp3";
    EXPECT_EQ(make().usbPlugSoundPaths(), StringList{"/u/old.mp3"});
}

TEST_F(StoreLoad, StoredPathsOfAMovedApplicationAreRelocated) {
    // The part after Sounds/ is looked up in the current sound tree: "Valley Girl/CPU 1.mp3" is
    // kept and the folder before it replaced. The custom path next to it stays as stored.
    const std::string moved = "/opt/old/share/bellwick/Sounds/Valley Girl/CPU 1.mp3";
    defaults.values["cpuSoundPaths"] = StringList{moved, "/gone/custom.mp3"};
    defaults.values["batteryThresholds"] = bytes(
        R"([{"percentage":30,"enabled":false,"customSoundPaths":["/x/Sounds/Meme/Bruh.mp3"]}])");
    auto& s = make();
    EXPECT_EQ(s.cpuSoundPaths(),
              (StringList{tree.path("Valley Girl/CPU 1.mp3"), "/gone/custom.mp3"}));
    ASSERT_EQ(s.batteryThresholds().size(), 1u);
    EXPECT_EQ(s.batteryThresholds()[0].customSoundPaths, StringList{tree.path("Meme/Bruh.mp3")});
    // The stored record names no mode, and its single path loads as single.
    EXPECT_EQ(s.batteryThresholds()[0].customSoundMode, single);
    EXPECT_FALSE(s.batteryThresholds()[0].enabled);
}

TEST_F(StoreLoad, ThresholdsFallBackOnlyWhenAbsentOrUndecodable) {
    // An empty list is a valid choice of no thresholds and must not bring the five defaults back.
    defaults.values["batteryThresholds"] = bytes("[]");
    EXPECT_TRUE(make().batteryThresholds().empty());
    // Each value fails in its own way: no JSON, no content, a mode in the wrong case, text where
    // bytes are expected, and a switch. A capitalised mode spoils the whole threshold list here,
    // while for a trigger only the mode is ignored.
    for (
        const DefaultsValue& bad :
        {DefaultsValue(bytes("not json")), DefaultsValue(bytes("")),
         DefaultsValue(bytes(
             R"([{"percentage":5,"enabled":true,"customSoundPaths":[],"customSoundMode":"Single"}])")),
         DefaultsValue(std::string("[]")), DefaultsValue(true)}) {
        defaults.values["batteryThresholds"] = bad;
        EXPECT_EQ(make().batteryThresholds().size(), 5u);
    }
}

TEST_F(StoreLoad, AHandWrittenThresholdTakesTheRecordDefaultsForMissingFields) {
    // Only percentage and enabled are given. The missing mode and paths become single and empty,
    // not the shuffle and sound list that the five built-in thresholds carry.
    defaults.values["batteryThresholds"] =
        bytes(R"([{"percentage": 75, "enabled": true}, {"percentage": 5, "enabled": false}])");
    auto& s = make();
    ASSERT_EQ(s.batteryThresholds().size(), 2u);
    const auto& first = s.batteryThresholds()[0];
    EXPECT_EQ(first.percentage, 75);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.customSoundMode, single);
    EXPECT_TRUE(first.customSoundPaths.empty());
    EXPECT_NE(first.id, s.batteryThresholds()[1].id) << "each gets a fresh id";
    // Missing fields are no error, so nothing is logged.
    EXPECT_TRUE(log.lines.empty());
}

// The user's own text is not replaced behind their back: it stays until the setting is
// written, and the log says which key could not be used.
TEST_F(StoreLoad, AStoredValueThatCannotBeUsedIsKeptWithOneLogLine) {
    const std::vector<std::pair<std::string, DefaultsValue>> unusable{
        {"batteryThresholds", bytes(R"([{"percentage": "twenty", "enabled": true}])")},
        {"globalVolume", std::string("loud")},
        {"usbEnabled", 1.0},
        {"cpuSoundMode", std::string("Shuffle")},
        {"usbPlugSoundPaths", true},
    };
    for (const auto& [key, value] : unusable) defaults.values[key] = value;
    auto& s = make();
    EXPECT_EQ(s.batteryThresholds().size(), 5u);
    EXPECT_EQ(s.globalVolume(), 0.7);
    // Together with the count per key below, this proves exactly one line for each unusable key
    // and none for anything else.
    ASSERT_EQ(log.lines.size(), unusable.size());
    for (const auto& entry : unusable) {
        const auto& key = entry.first;
        auto naming = std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& line) {
            // The quotes around the key keep a longer key from matching: "usbPlugSoundPath" is not
            // found in a line about "usbPlugSoundPaths".
            return line.starts_with("Bellwick: ") && line.find('"' + key + '"') != line.npos;
        });
        EXPECT_EQ(naming, 1) << key;
    }

    // Changing an unrelated setting forces a real save, which must store the new value and still
    // pass over the five unusable ones.
    s.cooldownSeconds = 2.0;
    s.saveNow();
    for (const auto& [key, value] : unusable) EXPECT_EQ(*defaults.value(key), value) << key;
    EXPECT_EQ(defaults.get<double>("cooldownSeconds"), 2.0);

    // Written by the user now: theirs from here on.
    s.globalVolume = 0.5;
    // An emptied list is written as "[]", so that the next load does not take it for an absent
    // key.
    s.batteryThresholds = {};
    s.saveNow();
    EXPECT_EQ(defaults.get<double>("globalVolume"), 0.5);
    EXPECT_EQ(text(*defaults.value("batteryThresholds")), "[]");
    // usbEnabled was never assigned, so its unusable value survives this save as well.
    EXPECT_EQ(*defaults.value("usbEnabled"), DefaultsValue(1.0));
    EXPECT_EQ(log.lines.size(), unusable.size()) << "one line per key, at load only";
}

TEST_F(StoreLoad, EveryKeyOfTheWrongTypeLoadsItsDefault) {
    // Needed only for the key names, which each setting reports through key(). The store under
    // test is made after the bad values are in place.
    auto& probe = make();
    for (const auto& row : triggerTable()) {
        if (row.ownSwitch) defaults.values[std::string((probe.*row.ownSwitch).key())] = "yes";
        defaults.values[std::string((probe.*row.mode).key())] = true;
        // The text would be a valid empty list, but as bytes it has the wrong type for a list of
        // paths.
        defaults.values[std::string((probe.*row.paths).key())] = bytes("[]");
        // A row without a legacy key has an empty string here, and storing under it would add a
        // key that belongs to no setting.
        if (!row.legacyPathKey.empty())
            defaults.values[std::string(row.legacyPathKey)] = StringList{"/a"};
    }
    for (const char* key : {"globalMute", "showInDock", "batteryEnabled", "cpuEnabled",
                            "wifiEnabled", "usbEnabled", "sayProjectName"})
        defaults.values[key] = 1.0;
    // The key is put together from the agent's name: "gemini" gives "geminiAgentEnabled".
    for (const auto& agent : agentTable())
        defaults.values[std::string(agent.name) + "AgentEnabled"] = 1.0;
    for (const char* key :
         {"globalVolume", "cooldownSeconds", "cpuThresholdPercent", "cpuSustainedSeconds",
          "wifiLatencyThresholdMs", "wifiPingIntervalSeconds"})
        defaults.values[key] = true;
    defaults.values["batteryThresholds"] = StringList{"x"};
    defaults.values["agentsSwitchedOffFromTray"] = true;
    defaults.values["didMigrateCheekyIrishMan"] = "no";

    auto& s = make();
    EXPECT_FALSE(s.globalMute() || s.showInDock() || s.sayProjectName() || s.claudeAgentEnabled() ||
                 s.geminiAgentEnabled());
    EXPECT_TRUE(s.batteryEnabled() && s.usbEnabled());
    EXPECT_EQ(s.globalVolume(), 0.7);
    EXPECT_EQ(s.wifiPingIntervalSeconds(), 10.0);
    for (const auto& row : triggerTable()) {
        if (row.ownSwitch) {
            EXPECT_TRUE((s.*row.ownSwitch)()) << row.name;
        }
        EXPECT_EQ((s.*row.paths)(), defaultsOf(row.defaultSoundKey)) << row.name;
        EXPECT_EQ((s.*row.mode)(), shuffle) << row.name;
    }
    EXPECT_EQ(s.batteryThresholds().size(), 5u);
    EXPECT_TRUE(s.agentsSwitchedOffFromTray().empty());
}

TEST_F(StoreLoad, OldVoiceFolderIsRenamedOnce) {
    // The same file under the old and the new folder name. Only the folder part of the path
    // changes; the rest has to stay as it is.
    const std::string oldPath = "/x/Sounds/Cheeky Irish Man/Wifi On 1.mp3";
    const std::string newPath = "/x/Sounds/British Race Car Commentator/Wifi On 1.mp3";
    defaults.values["wifiConnectSoundPaths"] = StringList{oldPath, "/keep.mp3"};
    // The legacy single-path key takes part in the rename too: it is rewritten first, and the load
    // then reads the new path from it.
    defaults.values["cpuSoundPath"] = oldPath;
    defaults.values["usbPlugSoundPaths"] = StringList{"/untouched.mp3"};
    // Holds the old folder as well, but this key is not part of the rename, so the stored list is
    // expected back unchanged.
    defaults.values["claudeDoneSoundPaths"] = StringList{oldPath};
    defaults.values["batteryThresholds"] = bytes(
        R"([{"percentage":20,"enabled":true,"customSoundPaths":["/x/Sounds/Cheeky Irish Man/a.mp3"]}])");
    auto& s = make();

    // No save is called in this test: the rename writes to the defaults while the store is being
    // made.
    EXPECT_EQ(defaults.get<StringList>("wifiConnectSoundPaths"),
              (StringList{newPath, "/keep.mp3"}));
    EXPECT_EQ(defaults.get<std::string>("cpuSoundPath"), newPath);
    EXPECT_EQ(defaults.get<StringList>("claudeDoneSoundPaths"), StringList{oldPath});
    EXPECT_EQ(s.wifiConnectSoundPaths(), (StringList{newPath, "/keep.mp3"}));
    EXPECT_EQ(s.cpuSoundPaths(), StringList{newPath});
    ASSERT_EQ(s.batteryThresholds().size(), 1u);
    EXPECT_EQ(s.batteryThresholds()[0].customSoundPaths,
              StringList{"/x/Sounds/British Race Car Commentator/a.mp3"});
    EXPECT_EQ(defaults.get<bool>("didMigrateCheekyIrishMan"), true);

    // The flag is stored now, so an old path that turns up later is neither rewritten nor changed
    // on loading.
    defaults.values["wifiConnectSoundPaths"] = StringList{oldPath};
    EXPECT_EQ(make().wifiConnectSoundPaths(), StringList{oldPath});
    EXPECT_EQ(defaults.get<StringList>("wifiConnectSoundPaths"), StringList{oldPath});
}

TEST_F(StoreLoad, MigrationLeavesUndecodableThresholdsAlone) {
    // The old folder name is in there on purpose: replacing it as plain text would change these
    // bytes, while a rename that decodes the JSON first has to leave them alone.
    defaults.values["batteryThresholds"] = bytes("/Cheeky Irish Man/ is not JSON");
    make();
    EXPECT_EQ(text(*defaults.value("batteryThresholds")), "/Cheeky Irish Man/ is not JSON");
}

}  // namespace
}  // namespace bellwick

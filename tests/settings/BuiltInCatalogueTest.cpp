/*
 * Follows the route from an event key to sound files: the key gives names, the names select files
 * in a folder tree, and stored paths that no longer exist are pointed at the present tree. The
 * tests that look at files build small trees of their own and share one const PosixFiles. Results
 * are mostly compared as whole vectors, so their order is part of what is checked, not just their
 * contents.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SoundsTree.h"
#include "platform/linux/files/PosixFiles.h"
#include "settings/BuiltInCatalogue.h"
#include "settings/DefaultSoundNames.h"

namespace bellwick {
namespace {

const PosixFiles disk;

using test::SoundsTree;
using Names = std::vector<std::string_view>;

TEST(DefaultSoundNames, BatteryKeysPickByLevelAndOtherKeysByTable) {
    // Names holds views, not strings; they point at literals, which live as long as the program.
    const Names fifty{"Battery 50%"}, low{"Battery Low"}, veryLow{"Battery Very Low"}, none{};
    // The cases stand on both sides of the limits: 50 and up, 10 to 49, and below 10, negatives
    // included. What follows "battery_" must be one whole integer with at most one sign, so "+60"
    // counts, while "5a", " 5" and "+-5" give no names, and neither does a number too large to
    // hold. Keys are case-sensitive, and a key may have several names, as usb_unplug does.
    const std::vector<std::pair<std::string_view, Names>> cases{
        {"battery_50", fifty},
        {"battery_100", fifty},
        {"battery_+60", fifty},
        {"battery_49", low},
        {"battery_20", low},
        {"battery_10", low},
        {"battery_9", veryLow},
        {"battery_5", veryLow},
        {"battery_1", veryLow},
        {"battery_0", veryLow},
        {"battery_-3", veryLow},
        {"battery_", none},
        {"battery_x", none},
        {"battery_5a", none},
        {"battery_ 5", none},
        {"battery_-", none},
        {"battery_+-5", none},
        {"battery_99999999999999999999", none},
        {"Battery_50", none},
        {"wifi_drop", {"Wifi Off"}},
        {"wifi_spike", {"Wifi Off"}},
        {"usb_unplug", {"Charger Off", "USB Out"}},
        {"claude_done", {"Agent Done"}},
        {"codex_needs_you", {"Agent Needs You"}},
        {"USB_PLUG", none},
        {"", none},
    };
    for (const auto& [key, names] : cases) EXPECT_EQ(defaultSoundNames(key), names) << key;
}

TEST(BuiltInCatalogue, CategoriesAndFilesInCodePointOrder) {
    // Files that must be left out are mixed in: an upper-case extension, a text file, a hidden
    // file, a hidden folder and a folder nested inside a category. The folder with nothing but a
    // text file must not become a category.
    SoundsTree tree({"Valley Girl/b.mp3", "Valley Girl/A.wav", "Valley Girl/a.m4a",
                     "Valley Girl/c.MP3", "Valley Girl/notes.txt", "Valley Girl/.hidden.mp3",
                     "Meme/Bruh.mp3", "alpha/x.wav", "\xc3\x84rger/\xc3\xa9.mp3",
                     "Empty/readme.txt", ".Hidden/y.mp3", "Valley Girl/Nested/z.mp3"});
    tree.add("loose.mp3");  // a file at the root is no category
    auto catalogue = loadBuiltInCatalogue(disk, tree.resources());

    ASSERT_EQ(catalogue.size(), 4u);
    EXPECT_EQ(catalogue[0].category, "Meme");
    EXPECT_EQ(catalogue[1].category, "Valley Girl");
    EXPECT_EQ(catalogue[2].category, "alpha");
    EXPECT_EQ(catalogue[3].category, "\xc3\x84rger");  // U+00C4 sorts after every ASCII name
    // By code point, capitals come before small letters, so A.wav precedes a.m4a, and b.mp3
    // follows both.
    const std::vector<std::filesystem::path> valley{tree.path("Valley Girl/A.wav"),
                                                    tree.path("Valley Girl/a.m4a"),
                                                    tree.path("Valley Girl/b.mp3")};
    EXPECT_EQ(catalogue[1].urls, valley);
    auto all = allSoundFiles(catalogue);
    // One file in Meme, three in Valley Girl and one in each of the other two make six. The list
    // runs category by category, so index 4 is the first file after Valley Girl.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.front(), tree.path("Meme/Bruh.mp3"));
    EXPECT_EQ(all[4], tree.path("alpha/x.wav"));
}

// No resource folder at all and a folder without sounds both count as having nothing, not as an
// error. The key usb_unplug does have names, so its empty result comes from the absent files.
TEST(BuiltInCatalogue, NoResourcesOrNoSoundsFolderGivesNothing) {
    EXPECT_TRUE(loadBuiltInCatalogue(disk, Resources{}).empty());
    test::TempDir empty;
    EXPECT_TRUE(loadBuiltInCatalogue(disk, Resources{empty.path()}).empty());
    EXPECT_TRUE(defaultSoundPaths(disk, Resources{empty.path()}, "usb_unplug").empty());
    EXPECT_TRUE(defaultSoundPaths(disk, Resources{}, "charger_plug").empty());
}

TEST(DefaultSoundPaths, VoiceFilesFolderByFolderThenExtras) {
    // The tree also holds files that must not be picked: a .wav in a voice folder, a "USB In"
    // clip, a Meme file outside the extras, and a matching name in a folder that is not a voice.
    SoundsTree tree({"Valley Girl/Charger Off 1.mp3", "Thick Australian/USB Out 2.mp3",
                     "Thick Australian/charger off 9.mp3", "Thick Australian/Charger Off 3.wav",
                     "New Yorkern/USB Out 1.mp3", "New Yorkern/USB In 1.mp3", "Meme/Ahh.mp3",
                     "Meme/Fart.m4a", "Meme/Fah!.mp3", "Meme/Sad Violin.mp3",
                     "Other/Charger Off 7.mp3"});
    // The voice folders come in a fixed order that is not alphabetical, and the Meme extras follow
    // in their own order, where an .m4a is accepted. Inside a folder the files keep code point
    // order: "USB Out 2" precedes "charger off 9" because U sorts before c, although the key lists
    // Charger Off first. Names match without regard to case.
    const std::vector<std::string> expected{tree.path("Thick Australian/USB Out 2.mp3"),
                                            tree.path("Thick Australian/charger off 9.mp3"),
                                            tree.path("New Yorkern/USB Out 1.mp3"),
                                            tree.path("Valley Girl/Charger Off 1.mp3"),
                                            tree.path("Meme/Ahh.mp3"),
                                            tree.path("Meme/Sad Violin.mp3"),
                                            tree.path("Meme/Fart.m4a")};
    EXPECT_EQ(defaultSoundPaths(disk, tree.resources(), "usb_unplug"), expected);
}

// "Battery Very Low 1" does not begin with "Battery Low", so each level finds its own file. Upper
// and lower case are mixed in the file names to show that this makes no difference.
TEST(DefaultSoundPaths, VeryLowFilesAreNotLowFiles) {
    SoundsTree tree({"Valley Girl/Battery Very Low 1.mp3", "Valley Girl/battery low 3.mp3",
                     "Cheeky Irish Lad/BATTERY 50% 2.mp3"});
    EXPECT_EQ(defaultSoundPaths(disk, tree.resources(), "battery_20"),
              std::vector<std::string>{tree.path("Valley Girl/battery low 3.mp3")});
    EXPECT_EQ(defaultSoundPaths(disk, tree.resources(), "battery_5"),
              std::vector<std::string>{tree.path("Valley Girl/Battery Very Low 1.mp3")});
    EXPECT_EQ(defaultSoundPaths(disk, tree.resources(), "battery_100"),
              std::vector<std::string>{tree.path("Cheeky Irish Lad/BATTERY 50% 2.mp3")});
    // A malformed level finds nothing even though battery files are there.
    EXPECT_TRUE(defaultSoundPaths(disk, tree.resources(), "battery_5a").empty());
}

TEST(DefaultSoundPaths, SameKeysShareSoundsAndUnknownKeysHaveNone) {
    SoundsTree tree({"Italian Opera Man/Wifi Off 1.mp3", "Italian Opera Man/Wifi On 1.mp3"});
    auto drop = defaultSoundPaths(disk, tree.resources(), "wifi_drop");
    EXPECT_EQ(drop, std::vector<std::string>{tree.path("Italian Opera Man/Wifi Off 1.mp3")});
    // Both keys map to the same name, so they must give the same list.
    EXPECT_EQ(defaultSoundPaths(disk, tree.resources(), "wifi_spike"), drop);
    EXPECT_TRUE(defaultSoundPaths(disk, tree.resources(), "doorbell").empty());
}

TEST(RelocateSoundPaths, RepointsOnlyMissingBuiltInPaths) {
    SoundsTree current({"Valley Girl/x.mp3", "Meme/Bruh.mp3"});
    SoundsTree otherCopy({"Valley Girl/x.mp3"});
    // The files of the current tree alone are the possible targets for repointing.
    auto builtIns = allSoundFiles(loadBuiltInCatalogue(disk, current.resources()));

    // This file exists, so it stays as it is, although the current tree has a file with the same
    // tail.
    const std::string existingElsewhere = otherCopy.path("Valley Girl/x.mp3");
    // "CustomSounds/" does not contain "/Sounds/" with its leading slash, so there is no tail to
    // look up.
    const std::string missingCustom = "/home/u/.local/share/Bellwick/CustomSounds/gone.mp3";
    const std::string movedApp = "/opt/old/share/bellwick/Sounds/Valley Girl/x.mp3";
    // The tail is taken after the last "/Sounds/" here, which leaves Meme/Bruh.mp3.
    const std::string nestedSounds = "/a/Sounds/b/Sounds/Meme/Bruh.mp3";
    const std::string unknownTail = "/opt/old/Sounds/Valley Girl/y.mp3";
    const std::string caseDiffers = "/opt/old/Sounds/valley girl/x.mp3";

    const std::vector<std::string> in{existingElsewhere, missingCustom, movedApp, nestedSounds,
                                      unknownTail,       caseDiffers,   ""};
    // The output has one entry for each input, in the same place. Only the third and fourth
    // change; an unknown tail, a tail that differs in case and an empty path come back as they
    // were.
    const std::vector<std::string> out{existingElsewhere,
                                       missingCustom,
                                       current.path("Valley Girl/x.mp3"),
                                       current.path("Meme/Bruh.mp3"),
                                       unknownTail,
                                       caseDiffers,
                                       ""};
    EXPECT_EQ(relocateSoundPaths(disk, in, builtIns), out);
    // With no built-ins there is nothing to point at, so the input returns unchanged.
    EXPECT_EQ(relocateSoundPaths(disk, in, {}), in);
}

TEST(RelocateSoundPaths, TheFirstBuiltInOfATailWinsAndPiecesAreCutFromTheLeft) {
    SoundsTree current({"Valley Girl/x.mp3", "Meme/Bruh.mp3"});
    const std::string here = current.path("Valley Girl/x.mp3");
    const std::string gone = "/gone/Sounds/Valley Girl/x.mp3";
    // The built-ins are given per case, because their order decides the outcome.
    struct Case {
        std::vector<std::filesystem::path> builtIns;
        std::string path, expected;
    };
    // The first two cases hold the same built-ins in opposite order, and the earlier one wins even
    // when it is the missing path itself. In the third, the first cut uses up the slash that a
    // second "/Sounds/" would need; in the fourth, the y between the two keeps them apart, so both
    // are cut.
    const Case cases[] = {
        {{here, gone}, gone, here},
        {{gone, here}, gone, gone},
        // "/Sounds/Sounds/" leaves "Sounds/Meme/Bruh.mp3", which no built-in ends in.
        {{current.path("Meme/Bruh.mp3")},
         "/x/Sounds/Sounds/Meme/Bruh.mp3",
         "/x/Sounds/Sounds/Meme/Bruh.mp3"},
        {{current.path("Meme/Bruh.mp3")},
         "/x/Sounds/y/Sounds/Meme/Bruh.mp3",
         current.path("Meme/Bruh.mp3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(relocateSoundPaths(disk, {c.path}, c.builtIns),
                  std::vector<std::string>{c.expected});
    }
}

}  // namespace
}  // namespace bellwick

/*
 * Runs the sound library against real folders under a temporary home and compares three views of
 * each change: the files on disk, the published list and the settings that name sounds. A test
 * arranges the disk, calls build(), acts on the library and then lets the main queue catch up.
 * Where timing matters it notes counting.posts before the action and settles on a higher count,
 * because scans deliver their results through that queue. Reading the list earlier shows the state
 * before the scan, which some tests check on purpose. Failures come from scripted file operations
 * or from a restricted run with real disk and permission limits.
 */
#include <algorithm>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "sounds/SoundsFixture.h"
#include "support/Unprivileged.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Flattens a catalogue to "category/file name" strings in the catalogue's own order, so that tests
// can compare or count entries without the install path.
std::vector<std::string> names(const Catalogue& catalogue) {
    std::vector<std::string> out;
    for (auto& [category, urls] : catalogue)
        for (auto& url : urls) out.push_back(category + "/" + url.filename().string());
    return out;
}

using SoundLibraryTest = SoundsFixture;

TEST_F(SoundLibraryTest, AFreshInstallHasAnEmptyCustomDirectoryAndEveryBuiltInVisible) {
    build();
    EXPECT_TRUE(fs::is_directory(customDir()));
    EXPECT_TRUE(library->customSounds().empty());
    EXPECT_EQ(library->visibleBundledSounds(), library->bundledSounds());
    EXPECT_EQ(library->bundledSounds().size(), 3u);
}

TEST_F(SoundLibraryTest, ListsOnlyAudioFilesOfTheCustomDirectory) {
    for (auto* name : {"b.wav", "a.MP3", "c.m4a", "a.aiff", "notes.txt", ".hidden.mp3"})
        temp.write("home/.local/share/Bellwick/CustomSounds/" + std::string(name), "x");
    // A folder with a sound's extension must not be listed. The expected list also shows that the
    // extension counts in either case (a.MP3), that a leading dot doesn't exclude a file, and that
    // .aiff isn't among the accepted kinds.
    fs::create_directories(customDir() / "folder.mp3");
    build();
    EXPECT_EQ(customNames(), (std::vector<std::string>{".hidden.mp3", "a.MP3", "b.wav", "c.m4a"}));
}

TEST_F(SoundLibraryTest, WithoutApplicationSupportItStopsWithTheFatalMessage) {
    locations.support.reset();
    std::string message;
    // The handler throws so that control leaves the constructor at the fatal call and the test can
    // go on to check the message. The text is copied first, since the view need not outlive the
    // call.
    fatal = [&](std::string_view m) {
        message = m;
        throw std::runtime_error("stopped");
    };
    // The store is made by hand here, outside EXPECT_THROW, so the exception expected below can
    // come only from constructing the library.
    store = std::make_unique<SettingsStore>(
        SettingsPorts{defaults, queue, loginItem, presence, files, Resources{locations.resources}});
    EXPECT_THROW(SoundLibrary(SoundLibraryPorts{*store, defaults, locations, files, counting,
                                                Resources{locations.resources}, log, fatal}),
                 std::runtime_error);
    EXPECT_EQ(message,
              "Bellwick: Application Support directory URL is missing (user domain). Check "
              "sandbox or test FileManager configuration.");
}

TEST_F(SoundLibraryTest, ImportingOverAnExistingNameKeepsOneEntryWithTheNewContent) {
    build();
    auto first = temp.write("elsewhere/x.mp3", "old");
    auto second = temp.write("other/x.mp3", "new");
    auto imported = scanning([&] { return library->importSound(first).sound; });
    ASSERT_EQ(imported, customDir() / "x.mp3");
    // Without an explicit answer, importing over a taken name replaces: the same path comes back,
    // and only the content tells the two imports apart.
    EXPECT_EQ(scanning([&] { return library->importSound(second).sound; }), imported);
    EXPECT_EQ(customNames(), std::vector<std::string>{"x.mp3"});
    EXPECT_EQ(contents(*imported), "new");
    EXPECT_FALSE(library->importSound(temp / "nowhere.mp3").sound);
}

TEST_F(SoundLibraryTest, KeepBothAddsANumberAndNeitherAnswerMovesTheTriggers) {
    build();
    auto beep = scanning([&] { return library->importSound(temp.write("a/beep.wav", "a")).sound; });
    ASSERT_TRUE(beep);
    store->usbPlugSoundPaths = {beep->string()};
    struct Import {
        const char* from;
        NameTaken ifTaken;
        const char* lands;  // the sound it becomes
        const char* beepHolds;
    };
    // The rows build on each other. The second lands on "beep 3.wav" only because the first has
    // already taken "beep 2.wav", and beep.wav holds "a" until the third row replaces it with "d",
    // which the fourth then still expects.
    const Import imports[] = {
        {"b/beep.wav", NameTaken::keepBoth, "beep 2.wav", "a"},
        {"c/beep.wav", NameTaken::keepBoth, "beep 3.wav", "a"},
        {"d/beep.wav", NameTaken::replace, "beep.wav", "d"},
        {"e/fresh.wav", NameTaken::keepBoth, "fresh.wav", "d"},  // a free name is its own
    };
    for (const auto& i : imports) {
        SCOPED_TRACE(i.from);
        // Each file's content is the name of its source folder, "b" for b/beep.wav, so reading a
        // file back tells which import it came from.
        const auto source = temp.write(i.from, fs::path(i.from).parent_path().string());
        auto result = scanning([&] { return library->importSound(source, i.ifTaken); });
        ASSERT_EQ(result.sound, customDir() / i.lands);
        EXPECT_EQ(contents(*result.sound), fs::path(i.from).parent_path().string());
        EXPECT_EQ(contents(*beep), i.beepHolds);
        EXPECT_EQ(store->usbPlugSoundPaths(), PathList{beep->string()})
            << "the trigger keeps the sound it named";
    }
    EXPECT_EQ(customNames(),
              (std::vector<std::string>{"beep 2.wav", "beep 3.wav", "beep.wav", "fresh.wav"}));
}

// What the custom folder holds on disk, hidden files included.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // A directory iterator gives entries in no specified order, so they are sorted before being
    // compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

struct FailedImport {
    const char* step;
    ScriptedFiles::Operation operation;
    std::errc error;
};

TEST_F(SoundLibraryTest, AFailedImportKeepsTheSoundOfThatNameAndSaysWhy) {
    build();
    auto kept =
        scanning([&] { return library->importSound(temp.write("a/beep.wav", "old")).sound; });
    ASSERT_TRUE(kept);
    // The two failures strike at different stages. When the rename fails, a copy of the new sound
    // has already been made, so that case also checks that the copy is cleared away again.
    const FailedImport cases[] = {
        {"the copy", ScriptedFiles::Operation::copy, std::errc::no_space_on_device},
        {"the rename over the old sound", ScriptedFiles::Operation::rename, std::errc::io_error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Drops the failure set by the previous case, so that the second case gets past the copy
        // and fails at the rename.
        files.clearFailures();
        files.fail(c.operation, std::make_error_code(c.error));
        // This import runs on the test's own thread, where a successful one would queue a scan. An
        // unchanged count at the end therefore shows that a failure queues nothing.
        int before = counting.posts;
        auto result = library->importSound(temp.write("b/beep.wav", "new"));
        EXPECT_FALSE(result.sound);
        EXPECT_EQ(result.error, std::make_error_code(c.error));
        EXPECT_EQ(contents(*kept), "old");
        EXPECT_EQ(namesIn(customDir()), std::vector<std::string>{"beep.wav"})
            << "no partial copy is left behind";
        EXPECT_EQ(customNames(), std::vector<std::string>{"beep.wav"});
        EXPECT_EQ(counting.posts, before) << "nothing changed, so nothing is announced";
    }
}

TEST_F(SoundLibraryTest, OnAFullDiskAnImportFailsWholeKeepsTheOldSoundAndIsLogged) {
    struct Import {
        const char* name;
        std::size_t bytes;
        bool fits;
    };
    const Import imports[] = {
        {"big.wav", std::size_t{512} * 1024, false},
        {"beep.wav", std::size_t{512} * 1024, false},  // over the sound of that name
        {"small.mp3", std::size_t{4} * 1024, true},
    };
    for (const auto& i : imports)
        temp.write(std::string("in/") + i.name, std::string(i.bytes, 'x'));
    // The sources are written before this call and lie outside the custom folder, so they don't
    // use up the small disk. The old beep.wav is written inside it, where the small disk stands in
    // for the folder. An empty string returned at the end means the run had nothing to report.
    auto problem = runUnprivileged({.owned = temp.path(), .smallDisk = customDir()}, [&] {
        temp.write("home/.local/share/Bellwick/CustomSounds/beep.wav", "old");
        build();
        for (const auto& i : imports) {
            SCOPED_TRACE(i.name);
            int before = counting.posts;
            auto result = library->importSound(temp / "in" / i.name);
            EXPECT_EQ(result.sound.has_value(), i.fits);
            if (i.fits) {
                // The content is checked only after the scan has been delivered, so the next
                // import starts its own count with nothing from this one pending.
                settle(before + 1);
                EXPECT_EQ(contents(customDir() / i.name).size(), i.bytes);
                continue;
            }
            EXPECT_EQ(result.error, std::errc::no_space_on_device);
            auto lines = log.snapshot();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "Bellwick: could not import " +
                                        (temp / "in" / i.name).string() + " into " +
                                        customDir().string() + ": No space left on device");
        }
        EXPECT_EQ(contents(customDir() / "beep.wav"), "old");
        EXPECT_EQ(namesIn(customDir()), (std::vector<std::string>{"beep.wav", "small.mp3"}))
            << "no partial copy is left behind";
    });
    EXPECT_EQ(problem, "");
}

TEST_F(SoundLibraryTest, NamesUpToTheFileSystemsLimitImport) {
    build();
    // 255 is the longest file name common Linux file systems accept. Near it, a working copy named
    // by adding to the final name would no longer fit, so the import has to work without a longer
    // name than the one it ends with.
    for (std::size_t length : {246u, 250u, 255u}) {
        SCOPED_TRACE(length);
        // The four characters taken off are those of ".mp3", so a length of 255 means 251 times
        // "n" plus the extension.
        auto name = std::string(length - 4, 'n') + ".mp3";
        auto source = temp.write("elsewhere/" + name, "long");
        auto imported = scanning([&] { return library->importSound(source).sound; });
        ASSERT_EQ(imported, customDir() / name);
        EXPECT_EQ(contents(*imported), "long");
    }
    // Working copies have names that begin with a dot, and none of the imported names do, so a dot
    // file found here would be an import that didn't tidy up.
    std::vector<std::string> leftovers;
    for (auto& entry : fs::directory_iterator(customDir()))
        if (entry.path().filename().string().front() == '.')
            leftovers.push_back(entry.path().filename());
    EXPECT_TRUE(leftovers.empty());
}

TEST_F(SoundLibraryTest, OffTheMainThreadTheListChangesOnlyThroughTheMainQueue) {
    build();
    auto source = temp.write("elsewhere/z.mp3", "z");
    int before = counting.posts;
    std::optional<fs::path> imported;
    // Joining before the result is read makes the worker's write to imported visible here without
    // a lock. The file is then in place, but the list is still empty, because the worker may only
    // post its changes and the queue hasn't run yet.
    std::thread([&] { imported = library->importSound(source).sound; }).join();
    ASSERT_EQ(imported, customDir() / "z.mp3");
    EXPECT_TRUE(library->customSounds().empty());
    settle(before + 2);  // the provisional entry and the scan
    EXPECT_EQ(customNames(), std::vector<std::string>{"z.mp3"});

    before = counting.posts;
    std::optional<fs::path> renamed;
    std::thread([&] { renamed = library->renameCustomSound(*imported, "Zed"); }).join();
    ASSERT_EQ(renamed, customDir() / "Zed.mp3");
    // The file already has its new name on disk while the list still shows the old one. Both
    // changes of the list, the provisional one and the scan's, wait in the queue, hence before + 2
    // again.
    EXPECT_EQ(customNames(), std::vector<std::string>{"z.mp3"});
    settle(before + 2);
    EXPECT_EQ(customNames(), std::vector<std::string>{"Zed.mp3"});
}

TEST_F(SoundLibraryTest, ImportShowsTheSoundBeforeTheScanConfirmsIt) {
    build();
    auto source = temp.write("elsewhere/y.wav", "y");
    int before = counting.posts;
    library->importSound(source);
    EXPECT_EQ(customNames(), std::vector<std::string>{"y.wav"});
    // On the main thread the provisional entry goes into the list directly, so only the scan is
    // posted: one post, where an import from another thread makes two.
    settle(before + 1);
    EXPECT_EQ(customNames(), std::vector<std::string>{"y.wav"});
}

struct RenameCase {
    const char* newName;
    const char* expected;  // empty: refused
};

TEST_F(SoundLibraryTest, RenameFollowsTheNamingRules) {
    // The cases keep a pointer into this string, so it has to outlive them.
    const std::string tooLong(300, 'x');  // longer than a file name may be
    // Blanks and tabs around the name are trimmed, and the clip's own extension is added unless
    // the name already ends in it in either case: "Hello.MP3" stays as typed, while "Hello.wav"
    // becomes "Hello.wav.mp3". Refused are empty names, names that begin with a dot or contain a
    // slash, names too long for a file, and names already taken, the clip's own among them.
    const RenameCase cases[] = {
        {"  Hello  ", "Hello.mp3"},
        {"\tHello\t", "Hello.mp3"},
        {"Hello.MP3", "Hello.MP3"},
        {"Hello.wav", "Hello.wav.mp3"},
        {"   ", ""},
        {"", ""},
        {"other", ""},
        {"other.mp3", ""},
        {"a/b", ""},
        {"..", ""},
        {".", ""},
        {".wav", ""},
        {".x", ""},
        {" .hidden", ""},
        {"../escape", ""},
        {"clip", ""},
        {tooLong.c_str(), ""},
    };
    build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newName);
        // An accepted rename leaves a file such as Hello.mp3 behind, which would make the next
        // case's "Hello" a taken name, so each case starts from an empty folder with the same two
        // files.
        for (auto& entry : fs::directory_iterator(customDir())) fs::remove_all(entry.path());
        auto clip = temp.write("home/.local/share/Bellwick/CustomSounds/clip.mp3", "clip");
        temp.write("home/.local/share/Bellwick/CustomSounds/other.mp3", "other");
        // scanning() hands back what its callable returns. reload() has no result to pass on, so a
        // dummy 0 is returned.
        scanning([&] {
            library->reload();
            return 0;
        });
        int before = counting.posts;
        auto renamed = library->renameCustomSound(clip, c.newName);
        if (std::string(c.expected).empty()) {
            EXPECT_FALSE(renamed);
            EXPECT_EQ(contents(clip), "clip");
            EXPECT_EQ(contents(customDir() / "other.mp3"), "other");
            EXPECT_EQ(customNames(), (std::vector<std::string>{"clip.mp3", "other.mp3"}));
        } else {
            ASSERT_EQ(renamed, customDir() / c.expected);
            EXPECT_EQ(contents(*renamed), "clip");
            EXPECT_FALSE(fs::exists(clip));
            EXPECT_NE(std::find(customNames().begin(), customNames().end(), c.expected),
                      customNames().end());
        }
        // An accepted rename on this thread posts one scan and a refused one posts nothing.
        // Waiting for it here keeps a late scan from counting towards the next case.
        settle(before + (renamed ? 1 : 0));
    }
    // The length is given because a string made from the bare literal would end at the zero byte
    // and hold just "a".
    EXPECT_FALSE(library->renameCustomSound(customDir() / "x.mp3", std::string("a\0b", 3)));
}

TEST_F(SoundLibraryTest, RenameAndDeleteCarryEveryTriggerAlong) {
    build();
    auto clip =
        scanning([&] { return library->importSound(temp.write("in/clip.mp3", "c")).sound; });
    ASSERT_TRUE(clip);
    auto other = builtIn("Meme/Thud.m4a");
    store->usbPlugSoundPaths = {clip->string()};
    // The built-in sound comes first and the clip second, which shows that a rename swaps the path
    // at its own position and that a delete takes out only the clip.
    store->cpuSoundPaths = {other, clip->string()};

    auto renamed = scanning([&] { return library->renameCustomSound(*clip, "Fresh"); });
    ASSERT_TRUE(renamed);
    EXPECT_EQ(store->usbPlugSoundPaths(), PathList{renamed->string()});
    EXPECT_EQ(store->cpuSoundPaths(), (PathList{other, renamed->string()}));
    EXPECT_EQ(customNames(), std::vector<std::string>{"Fresh.mp3"});

    // The delete must use the renamed path, since the triggers hold that one by now. The USB list,
    // which had no other sound, ends up empty.
    scanning([&] {
        library->deleteCustomSound(*renamed);
        return 0;
    });
    EXPECT_TRUE(store->usbPlugSoundPaths().empty());
    EXPECT_EQ(store->cpuSoundPaths(), PathList{other});
    EXPECT_TRUE(library->customSounds().empty());
    EXPECT_FALSE(fs::exists(*renamed));
}

TEST_F(SoundLibraryTest, RemovingABuiltInHidesItEverywhereAndSurvivesARestart) {
    build();
    auto thud = fs::path(builtIn("Meme/Thud.m4a"));
    store->usbPlugSoundPaths = {thud.string(), builtIn("Meme/Rizz.m4a")};
    int published = 0;
    // Counts the notifications, so that one removal is seen to publish once and not once for each
    // place the sound disappears from.
    auto watch = library->subscribeToRemovedKeys([&](auto&) { ++published; });

    library->removeBuiltInSound("Meme", thud);
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(library->isRemoved("Meme", thud));
    EXPECT_TRUE(library->isRemovedBuiltIn(thud.string()));
    EXPECT_FALSE(library->isRemovedBuiltIn(builtIn("Meme/Rizz.m4a")));
    // A custom sound that shares the file name of a removed built-in one doesn't count as removed:
    // more than the file name decides.
    EXPECT_FALSE(library->isRemovedBuiltIn((customDir() / "Thud.m4a").string()));
    EXPECT_EQ(store->usbPlugSoundPaths(), PathList{builtIn("Meme/Rizz.m4a")});
    auto visible = names(library->visibleBundledSounds());
    EXPECT_EQ(std::count(visible.begin(), visible.end(), "Meme/Thud.m4a"), 0);
    // The picker normally adds sounds that the trigger uses, but a removed one stays out even when
    // it is passed in as in use.
    auto picker = names(library->pickerBundledSounds("usb_plug", {thud.string()}));
    EXPECT_EQ(std::count(picker.begin(), picker.end(), "Meme/Thud.m4a"), 0);

    // Only the library is made anew. The settings underneath are kept, so the removal can only
    // have come back from what was stored there.
    buildLibrary();  // a restart reads the removals back
    EXPECT_TRUE(library->isRemoved("Meme", thud));

    // A category whose every file is removed disappears.
    library->removeBuiltInSound("Valley Girl", builtIn("Valley Girl/USB In 1.mp3"));
    library->removeBuiltInSound("Valley Girl", builtIn("Valley Girl/Charger Off 1.mp3"));
    for (auto& [category, urls] : library->visibleBundledSounds())
        EXPECT_NE(category, "Valley Girl");
}

TEST_F(SoundLibraryTest, ThePickerOffersTheTriggersOwnLinesEveryMemeAndWhatItUses) {
    build();
    // For usb_plug this gives the three Meme sounds and three "USB In" lines from the other
    // categories. Lines made for other triggers, such as "CPU 1.mp3", are left out.
    EXPECT_EQ(
        names(library->pickerBundledSounds("usb_plug", {})),
        (std::vector<std::string>{"Meme/Bruh.mp3", "Meme/Rizz.m4a", "Meme/Thud.m4a",
                                  "Thick Australian/USB In 1.mp3", "Thick Australian/USB In 2.mp3",
                                  "Valley Girl/USB In 1.mp3"}));
    // A line of another trigger is offered once it is in use, so the current choice can still be
    // shown: the six from above plus this one make seven.
    auto cpu = builtIn("Thick Australian/CPU 1.mp3");
    auto offered = names(library->pickerBundledSounds("usb_plug", {cpu}));
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Thick Australian/CPU 1.mp3"), 1);
    EXPECT_EQ(offered.size(), 7u);
}

TEST_F(SoundLibraryTest, TheSettingsResetBringsEverythingBack) {
    build();
    // The store resets the library only through this callback. Without it, resetToDefaults() would
    // have no way to reach the custom files or the removed built-in sounds.
    store->setResetParticipants({[&] { library->resetLibrary(); }, {}});
    auto clip =
        scanning([&] { return library->importSound(temp.write("in/mine.wav", "m")).sound; });
    library->removeBuiltInSound("Meme", builtIn("Meme/Thud.m4a"));
    store->usbPlugSoundPaths = {clip->string()};
    ASSERT_TRUE(defaults.contains("removedBundledSoundKeys"));

    store->resetToDefaults();
    EXPECT_TRUE(library->customSounds().empty());
    EXPECT_TRUE(library->removedBundledSoundKeys().empty());
    // The key is gone altogether and not stored as an empty list, which leaves the settings as on
    // a fresh install.
    EXPECT_FALSE(defaults.contains("removedBundledSoundKeys"));
    EXPECT_TRUE(fs::is_directory(customDir()));
    EXPECT_TRUE(fs::is_empty(customDir()));
    EXPECT_EQ(library->visibleBundledSounds(), library->bundledSounds());
    // The trigger goes back to its default sounds. It doesn't merely lose the deleted clip, which
    // would leave it with none.
    EXPECT_EQ(store->usbPlugSoundPaths(),
              defaultSoundPaths(store->files(), store->resources(), "usb_plug"));
    buildLibrary();
    EXPECT_TRUE(library->removedBundledSoundKeys().empty());
}

TEST_F(SoundLibraryTest, TheResetDeletesTheSoundsAndNothingElse) {
    // The folder as a plain folder, and as a link to one the user keeps elsewhere.
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "CustomSounds is a symlink" : "CustomSounds is a folder");
        // Each pass has a home of its own, and the support location has to point there before
        // customDir() is used, so that nothing of the plain folder reaches the pass with the link.
        TempDir home;
        locations.support = home / ".local/share";
        const auto folder = linked ? home / "Music/clips" : customDir();
        fs::create_directories(folder);
        if (linked) {
            fs::create_directories(customDir().parent_path());
            fs::create_directory_symlink(folder, customDir());
        }
        for (auto* name : {"a.wav", "B.MP3", ".hidden.m4a", "notes.txt", "sub/c.mp3"})
            home.write((fs::relative(folder, home.path()) / name).string(), "x");
        fs::create_directories(folder / "folder.mp3");
        // A named pipe with a sound's extension is not a regular file, so the reset must leave it.
        // Opening one to look inside could also block until a writer came along.
        ASSERT_EQ(::mkfifo((folder / "fifo.wav").c_str(), 0600), 0);
        const auto outside = home.write("Music/own.mp3", "mine");
        fs::create_symlink(outside, folder / "link.mp3");

        build();
        store->setResetParticipants({[&] { library->resetLibrary(); }, {}});
        store->resetToDefaults();
        // The three regular audio files go, the hidden one included, and so does link.mp3. What
        // stays is the text file, both folders and the pipe: the reset doesn't go into subfolders
        // or judge by extension alone.
        EXPECT_EQ(namesIn(folder),
                  (std::vector<std::string>{"fifo.wav", "folder.mp3", "notes.txt", "sub"}));
        EXPECT_TRUE(fs::exists(folder / "sub/c.mp3"));
        EXPECT_EQ(contents(outside), "mine") << "a linked sound goes, not what it points at";
        EXPECT_EQ(fs::is_symlink(customDir()), linked);
        EXPECT_TRUE(library->customSounds().empty());
        // The library was given the store, so it is released first. Both go before home, which is
        // destroyed at the end of the pass, and before the next pass builds new ones.
        library.reset();
        store.reset();
    }
}

TEST_F(SoundLibraryTest, AFolderOfItsOwnThatIsALinkIsNeverEmptied) {
    // Where deleted sounds wait for an undo: emptied at every start and by the reset.
    const auto aside = *locations.support / "Bellwick/RemovedSounds";
    // The sound lies one level down, in kept/0, and the link made below leads to kept. Emptying
    // the folder through the link would therefore take the whole of 0 with it.
    const auto elsewhere = temp.write("home/Music/kept/0/mine.mp3", "mine").parent_path();
    fs::create_directories(aside.parent_path());
    fs::create_directory_symlink(elsewhere.parent_path(), aside);
    build();
    // symlink_status looks at the link itself, where plain exists() would follow it and answer for
    // the folder behind it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(aside))) << "the link goes";
    EXPECT_EQ(contents(elsewhere / "mine.mp3"), "mine") << "what it points at stays";

    // The start has just removed the link, so it is put back to give the reset the same situation.
    fs::create_directory_symlink(elsewhere.parent_path(), aside);
    store->setResetParticipants({[&] { library->resetLibrary(); }, {}});
    store->resetToDefaults();
    EXPECT_FALSE(fs::exists(fs::symlink_status(aside)));
    EXPECT_EQ(contents(elsewhere / "mine.mp3"), "mine");
}

TEST_F(SoundLibraryTest, ASoundTheResetCannotDeleteStaysListedAndIsLogged) {
    const auto sound = temp.write("home/.local/share/Bellwick/CustomSounds/kept.wav", "k");
    temp.write("home/.local/share/Bellwick/CustomSounds/gone.mp3", "g");
    // Root may delete from a read-only folder, so the failure this test needs appears only when it
    // runs without those rights.
    auto result = runUnprivileged({.owned = temp.path()}, [&] {
        build();
        // Deleting a file needs write permission on its folder, not on the file. With read and
        // search rights left, the scan can still list both sounds after the deletions have failed.
        ASSERT_EQ(customNames(), (std::vector<std::string>{"gone.mp3", "kept.wav"}));
        // A folder the user made read-only: nothing in it can be deleted.
        fs::permissions(customDir(), fs::perms::owner_read | fs::perms::owner_exec);
        store->setResetParticipants({[&] { library->resetLibrary(); }, {}});
        int before = counting.posts;
        store->resetToDefaults();
        settle(before + 1);
        // Write permission is given back before the checks, so that the temporary folder can be
        // removed afterwards whatever they find.
        fs::permissions(customDir(), fs::perms::owner_all);
        EXPECT_EQ(customNames(), (std::vector<std::string>{"gone.mp3", "kept.wav"}))
            << "the list shows what is still there";
        EXPECT_EQ(contents(sound), "k");
        auto lines = log.snapshot();
        // Two lines are expected, one for each sound, so the first failure must not end the reset
        // early.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.starts_with(
                                               "Bellwick: could not delete the custom sound ") &&
                                           line.find("Permission denied") != std::string::npos;
                                }),
                  2);
    });
    EXPECT_EQ(result, "");
}

TEST_F(SoundLibraryTest, TheLastScanWins) {
    build();
    auto file = temp.write("home/.local/share/Bellwick/CustomSounds/brief.wav", "x");
    int before = counting.posts;
    library->reload();
    settle(before + 1);
    ASSERT_EQ(customNames(), std::vector<std::string>{"brief.wav"});
    before = counting.posts;
    // The first of these scans may still see brief.wav, while the second starts after the file is
    // gone. Both results are waited for, so if the older one were published last, the list would
    // show a sound that no longer exists.
    library->reload();
    fs::remove(file);
    library->reload();
    settle(before + 2);
    EXPECT_TRUE(library->customSounds().empty());
}

TEST_F(SoundLibraryTest, AScanThatFinishesAfterTheLibraryIsGoneIsDropped) {
    build();
    temp.write("home/.local/share/Bellwick/CustomSounds/late.mp3", "x");
    int before = counting.posts;
    library->reload();
    library->reload();
    library.reset();
    // The wait is bounded because a scan may end without posting once the library is gone.
    // Whatever was posted runs next, and it must notice that the library no longer exists before
    // touching it. Getting to the end is the whole check.
    queue.runUntil([&] { return counting.posts >= before + 1; }, std::chrono::milliseconds(300));
    queue.runPending();  // nothing to publish to, and nothing crashes
    SUCCEED();
}

}  // namespace
}  // namespace bellwick::test

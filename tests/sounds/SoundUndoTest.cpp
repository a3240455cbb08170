/*
 * Checks that a removed sound can be taken back for a limited time, together with its places in
 * the trigger lists. A removal goes through SoundUndo, which changes the library and the store and
 * then holds one offer; undo() reverses both, while closing, expiry, another removal or the end of
 * the object makes it final. A deleted custom file waits in the library's aside directory
 * meanwhile, so the tests look there as well as at the lists. Steps that touch the custom folder
 * are run through a helper that waits for the rescan, since the library's list is current only
 * after it.
 */
#include "sounds/SoundUndo.h"

#include <fstream>

#include "settings/TriggerTable.h"
#include "sounds/SoundsFixture.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Bytes no text handling would keep: NULs, a lone CR, high bytes, a NUL at the end.
const std::string recording("RIFF\0\0\x01\x02\r\xff\xfe WAVE data\0", 22);

class SoundUndoTest : public SoundsFixture {
  protected:
    void SetUp() override {
        build();
        undo = std::make_unique<SoundUndo>(*library, *store, queue);
    }
    // Ends the offer while the library, the store and the queue it works on are still there.
    void TearDown() override { undo.reset(); }

    // Returns the path inside the custom folder, not the one in Downloads. A failed import gives
    // an empty path and a recorded failure, because an ASSERT cannot be used in a function that
    // returns a value.
    fs::path importClip(const std::string& name, const std::string& bytes) {
        auto source = temp.write("Downloads/" + name, bytes);
        auto imported = scanning([&] { return library->importSound(source).sound; });
        EXPECT_TRUE(imported);
        return imported.value_or(fs::path());
    }
    // Runs a step that rescans the custom folder, and waits for the scan.
    template <typename F>
    void rescanning(F&& step) {
        // The helper hands on the result of its step, so a step without one needs a value to
        // return.
        scanning([&] {
            step();
            return 0;
        });
    }
    // A directory that was never made counts the same as an empty one.
    bool nothingKept() const {
        std::error_code ec;
        return !fs::exists(library->asideDirectory(), ec) ||
               fs::is_empty(library->asideDirectory(), ec);
    }

    std::unique_ptr<SoundUndo> undo;
};

TEST_F(SoundUndoTest, ADeletedCustomSoundComesBackByteForByteWhereItWasChosen) {
    auto clip = importClip("Clip.wav", recording);
    const auto thud = builtIn("Meme/Thud.m4a"), bruh = builtIn("Meme/Bruh.mp3");
    store->cpuSoundMode = SoundSelectionMode::shuffle;
    // The clip stands in the middle here, alone in the USB list and first in the threshold's, so a
    // restore that only appended it would show.
    store->cpuSoundPaths = {thud, clip.string(), bruh};
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = {clip.string()};
    // The records are read as a copy, so the change reaches the store only when the whole list is
    // assigned back.
    auto thresholds = store->batteryThresholds.get();
    thresholds[0].customSoundMode = SoundSelectionMode::shuffle;
    thresholds[0].customSoundPaths = {clip.string(), thud};
    store->batteryThresholds = thresholds;

    rescanning([&] { undo->deleteCustom(clip); });
    EXPECT_FALSE(fs::exists(clip));
    EXPECT_TRUE(library->customSounds().empty());
    EXPECT_EQ(store->cpuSoundPaths(), (PathList{thud, bruh}));
    EXPECT_TRUE(store->usbPlugSoundPaths().empty());
    EXPECT_EQ(undo->offered(), clip);
    EXPECT_FALSE(nothingKept()) << "kept aside while the offer lasts";

    std::optional<fs::path> back;
    // The store's lists and the file come back in the same call; the scan is awaited for the
    // library's own list.
    rescanning([&] { back = undo->undo(); });
    EXPECT_EQ(back, clip);
    EXPECT_EQ(contents(clip), recording);
    EXPECT_EQ(library->customSounds(), SoundList{clip});
    EXPECT_EQ(store->cpuSoundPaths(), (PathList{thud, clip.string(), bruh}));
    EXPECT_EQ(store->usbPlugSoundPaths(), PathList{clip.string()});
    EXPECT_EQ(store->batteryThresholds.get()[0].customSoundPaths, (PathList{clip.string(), thud}));
    EXPECT_FALSE(undo->offered());
    EXPECT_TRUE(nothingKept());
}

TEST_F(SoundUndoTest, ARemovedBuiltInShowsAgainAndReturnsToItsTriggers) {
    const fs::path thud = builtIn("Meme/Thud.m4a");
    const auto rizz = builtIn("Meme/Rizz.m4a");
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = {rizz, thud.string()};
    undo->removeBuiltIn("Meme", thud);
    EXPECT_TRUE(library->isRemoved("Meme", thud));
    EXPECT_EQ(store->usbPlugSoundPaths(), PathList{rizz});

    EXPECT_EQ(undo->undo(), thud);
    EXPECT_FALSE(library->isRemoved("Meme", thud));
    EXPECT_EQ(store->usbPlugSoundPaths(), (PathList{rizz, thud.string()}));
    // Either no setting or an empty list will do; the list is read only if the key is there.
    EXPECT_FALSE(defaults.contains(std::string(SoundLibrary::removedKeysKey)) &&
                 !defaults.get<StringList>(SoundLibrary::removedKeysKey)->empty());
    buildLibrary();  // and so after a restart
    EXPECT_FALSE(library->isRemoved("Meme", thud));
}

TEST_F(SoundUndoTest, TakingBackKeepsWhatWasChosenMeanwhile) {
    const fs::path thud = builtIn("Meme/Thud.m4a");
    const auto rizz = builtIn("Meme/Rizz.m4a"), bruh = builtIn("Meme/Bruh.mp3");
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = {thud.string()};
    store->cpuSoundMode = SoundSelectionMode::shuffle;
    store->cpuSoundPaths = {thud.string(), rizz};
    undo->removeBuiltIn("Meme", thud);
    store->usbPlugSoundPaths = {rizz};  // another sound chosen for the one-sound trigger
    store->cpuSoundPaths = {bruh};      // the shuffle list rebuilt
    undo->undo();
    EXPECT_EQ(store->usbPlugSoundPaths(), PathList{rizz}) << "a one-sound choice is not undone";
    // Only the removed path returns, at its old first place. The former list is not put back as a
    // whole, or rizz would be here and bruh would be lost.
    EXPECT_EQ(store->cpuSoundPaths(), (PathList{thud.string(), bruh}));
}

TEST_F(SoundUndoTest, TheOfferLastsTenSecondsThenTheKeptFileGoes) {
    auto clip = importClip("Clip.mp3", recording);
    int told = 0;
    // Listeners hear of the offer when it appears and again when it ends, so the view can follow
    // without asking.
    auto watch = undo->subscribe([&] { ++told; });
    rescanning([&] { undo->deleteCustom(clip); });
    EXPECT_EQ(told, 1);
    // Stops one millisecond short to pin down the end: the offer and the kept file are still
    // there, and the next millisecond takes both.
    queue.advance(SoundUndo::offerTime - std::chrono::milliseconds(1));
    EXPECT_TRUE(undo->offered());
    EXPECT_FALSE(nothingKept());
    queue.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(undo->offered());
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(nothingKept());
    // A late undo returns nothing and brings no file back.
    EXPECT_FALSE(undo->undo());
    EXPECT_FALSE(fs::exists(clip));
}

TEST_F(SoundUndoTest, WhileHeldTheOfferStaysAndGetsItsWholeTimeAgainOnRelease) {
    undo->removeBuiltIn("Meme", builtIn("Meme/Thud.m4a"));
    // Nine of the ten seconds are used up before the hold. If the release gave back only the one
    // that was left, the check just short of the full time would fail.
    queue.advanceSeconds(9);
    undo->hold(true);
    queue.advanceSeconds(60);
    EXPECT_TRUE(undo->offered());
    undo->hold(false);
    queue.advance(SoundUndo::offerTime - std::chrono::milliseconds(1));
    EXPECT_TRUE(undo->offered());
    queue.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(undo->offered());
}

// Each way an offer ends without being taken: what was removed stays removed, and a custom
// sound's kept file is gone.
TEST_F(SoundUndoTest, AnOfferThatEndsMakesTheRemovalFinal) {
    enum class End { closed, replacedByTheNextRemoval, ownerGone };
    for (End end : {End::closed, End::replacedByTheNextRemoval, End::ownerGone}) {
        SCOPED_TRACE(int(end));
        if (!undo) undo = std::make_unique<SoundUndo>(*library, *store, queue);
        // The same name is free in each pass, because the pass before has left the removal final.
        auto clip = importClip("Clip.mp3", recording);
        rescanning([&] { undo->deleteCustom(clip); });
        switch (end) {
            case End::closed:
                undo->close();
                break;
            case End::replacedByTheNextRemoval:
                // A built-in is only hidden and keeps no file aside, so the directory must be
                // empty even though a new offer now stands.
                undo->removeBuiltIn("Meme", builtIn("Meme/Bruh.mp3"));
                break;
            case End::ownerGone:
                undo.reset();
                break;
        }
        EXPECT_FALSE(fs::exists(clip));
        EXPECT_TRUE(nothingKept());
        if (undo) {
            // After a replacement the offer is for the built-in; closing it lets the next pass
            // begin without one.
            EXPECT_NE(undo->offered(), clip);
            undo->close();
        }
    }
}

TEST_F(SoundUndoTest, WhatAnEarlierRunKeptAsideGoesAtTheNextStart) {
    // As a run that ended without closing its offer leaves it.
    temp.write("home/.local/share/Bellwick/RemovedSounds/3/Left.mp3", recording);
    // Building the library clears the aside directory, since no offer from an earlier run can
    // still be taken.
    buildLibrary();
    EXPECT_TRUE(nothingKept());
    // The leftover is dropped, not taken in as a custom sound.
    EXPECT_TRUE(library->customSounds().empty());
}

TEST_F(SoundUndoTest, ASoundOfTheSameNameAddedMeanwhileKeepsItsPlace) {
    auto clip = importClip("Clip.mp3", recording);
    store->cpuSoundPaths = {clip.string()};
    rescanning([&] { undo->deleteCustom(clip); });
    auto newer = importClip("Clip.mp3", "a newer recording");
    // The deletion has freed the name, so the new file takes exactly the old path. That is the
    // conflict the undo has to settle.
    ASSERT_EQ(newer, clip);

    std::optional<fs::path> back;
    rescanning([&] { back = undo->undo(); });
    ASSERT_TRUE(back);
    // The restored file gives way and gets a number, so the newer recording is not overwritten.
    EXPECT_EQ(back->filename(), "Clip 2.mp3");
    EXPECT_EQ(contents(*back), recording);
    EXPECT_EQ(contents(clip), "a newer recording");
    // The trigger gets the new path. With the old one it would play the newer recording, which was
    // never chosen for it.
    EXPECT_EQ(store->cpuSoundPaths(), PathList{back->string()});
    EXPECT_EQ(library->customSounds(), (SoundList{*back, clip}));  // by file name
}

TEST_F(SoundUndoTest, TheResetTakesWhatIsKeptAsideToo) {
    // Connects the reset of the store with that of the library, which is what clears the kept
    // file.
    store->setResetParticipants({[&] { library->resetLibrary(); }, {}});
    auto clip = importClip("Clip.mp3", recording);
    rescanning([&] { undo->deleteCustom(clip); });
    store->resetToDefaults();
    EXPECT_TRUE(nothingKept());
    // The offer had not run out, but with the kept file gone there is nothing to take back.
    EXPECT_FALSE(undo->undo());
    EXPECT_TRUE(library->customSounds().empty());
}

TEST_F(SoundUndoTest, RestoringTheHiddenBuiltInsShowsThemAllAgain) {
    library->removeBuiltInSound("Meme", builtIn("Meme/Thud.m4a"));
    library->removeBuiltInSound("Valley Girl", builtIn("Valley Girl/USB In 1.mp3"));
    int told = 0;
    auto watch = library->subscribeToRemovedKeys([&](auto&) { ++told; });
    library->restoreHiddenBuiltIns();
    // Two sounds return, but listeners are told once for the whole step.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(library->visibleBundledSounds(), library->bundledSounds());
    // The setting itself is gone, not left behind as an empty list.
    EXPECT_FALSE(defaults.contains(std::string(SoundLibrary::removedKeysKey)));
    library->restoreHiddenBuiltIns();
    EXPECT_EQ(told, 1) << "nothing hidden, nothing to tell";
}

}  // namespace
}  // namespace bellwick::test

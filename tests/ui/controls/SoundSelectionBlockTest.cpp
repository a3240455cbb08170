/*
 * Exercises the sound selection block of the USB plug trigger from both sides: tests write the
 * store and read the widgets, or work the widgets and read the store, the files on disk and the
 * recorded plays. A test first sets the mode and paths, then calls usbPlugBlock(), so the block
 * comes up with those values. A mode switch swaps one picker for the other, so tests call
 * flushDeletes() and ask the block for its picker again before going on. Imports run from the add
 * button through the disclaimer, the scripted file chooser and, when a name is taken, the replace
 * question.
 */
#include "ui/controls/SoundSelectionBlock.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <QTest>
#include <fstream>

#include "Screenshots.h"
#include "UiFixture.h"
#include "WidgetActions.h"
#include "settings/TriggerTable.h"
#include "ui/controls/MultiSoundPicker.h"
#include "ui/controls/SoundPicker.h"
#include "ui/sheets/DisclaimerSheet.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Adds to UiFixture a window to host the block. The services and the store belong to the base
// class and outlive the window, because TearDown() runs before the base destructor resets them.
class SoundSelectionBlockTest : public UiFixture {
  protected:
    // The services start here, before a test's body runs, so their first scan sees only the
    // built-in tree. A test that writes custom sounds later has to reload the library itself.
    void SetUp() override {
        build();
        window = std::make_unique<QWidget>();
        window->resize(500, 600);
    }
    // The window goes first because its block is bound to the store's settings and uses the
    // services. Flushing afterwards runs any deferred deletes while both still exist.
    void TearDown() override {
        window.reset();
        flushDeletes();
    }

    // Builds the block from the store's present mode and paths, so set those before calling it.
    // The window owns the block, and each call would add another one to the same window; the tests
    // call it once.
    SoundSelectionBlock& usbPlugBlock() {
        block = new SoundSelectionBlock(
            services(), "Plug-in sounds", bindSetting(store->usbPlugSoundMode),
            bindSetting(store->usbPlugSoundPaths), "usb_plug", "Sound", window.get());
        // Shown so that sizes, scroll bars and grabbed pixels are those of a laid-out window.
        window->show();
        return *block;
    }
    // Only composes the path and writes nothing. The file is there if the fixture's constructor
    // made it with builtIn() under the same relative name, such as "Meme/Thud.m4a".
    std::string sound(const std::string& relative) const {
        return (temp / ("share/Sounds/" + relative)).string();
    }
    // Finds the disclaimer by object name among the top-level widgets. A sheet that is closed but
    // not yet deleted is passed over because it is no longer visible. Null means no sheet is up,
    // so tests assert on it before using it.
    QWidget* sheet() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "disclaimerSheet" && w->isVisible()) return w;
        return nullptr;
    }
    // Where imported sounds end up, inside the temp HOME. The folder need not exist: a test that
    // writes here with a plain stream has to create it first.
    std::filesystem::path customDir() const {
        return temp / "home/.local/share/Bellwick/CustomSounds";
    }

    std::unique_ptr<QWidget> window;
    // Not owned: the window deletes the block, so this pointer is stale once TearDown() has reset
    // the window.
    SoundSelectionBlock* block = nullptr;
};

// The first sound is the first one stored, not the first one listed. The store holds a, b, c with
// a from Thick Australian, while the list shows Thud on top, so keeping {a} tells the two orders
// apart.
TEST_F(SoundSelectionBlockTest, ModesShowTheirPickerAndOneSoundKeepsOnlyTheFirst) {
    const auto a = sound("Thick Australian/USB In 1.mp3"), b = sound("Meme/Thud.m4a"),
               c = sound("Valley Girl/USB In 1.mp3");
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = {a, b, c};
    auto& block = usbPlugBlock();
    EXPECT_EQ(texts(*block.modePicker().model()), (QStringList{"One sound", "Multiple (shuffle)"}));
    ASSERT_NE(block.multiSoundPicker(), nullptr);
    // Ticks are read in list order, voice by voice: Meme, Thick Australian, Valley Girl. That is
    // why Thud comes first here although it was stored second.
    EXPECT_EQ(ticked(*block.multiSoundPicker()->list().model()),
              (QStringList{"Thud", "USB In 1", "USB In 1"}));

    // The old picker is deleted later, not within the click, so the flush has to come before the
    // getters are checked for null.
    choose(block.modePicker(), "One sound");
    flushDeletes();
    EXPECT_EQ(store->usbPlugSoundMode.get(), SoundSelectionMode::single);
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{a});
    ASSERT_NE(block.soundPicker(), nullptr);
    EXPECT_EQ(block.multiSoundPicker(), nullptr);
    EXPECT_EQ(block.soundPicker()->popup().currentText(),
              QString("USB In 1 \u2014 Thick Australian"));

    // Going back to shuffle does not bring b and c back: the cut made for one sound is final, and
    // the list starts again from {a}.
    choose(block.modePicker(), "Multiple (shuffle)");
    flushDeletes();
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{a});
    ASSERT_NE(block.multiSoundPicker(), nullptr);
    EXPECT_EQ(ticked(*block.multiSoundPicker()->list().model()), QStringList{"USB In 1"});
    // The save waits for a quiet second of virtual time. letSave() advances 1.1 seconds, and only
    // then can the file be compared.
    letSave();
    EXPECT_NE(storedText().find("\"usbPlugSoundMode\": \"shuffle\""), std::string::npos)
        << storedText();
}

// Row numbers below count the headings too: 0 is the default, 1 the heading Meme, 2 Bruh, 3 Thud,
// 4 the heading Thick Australian, 5 and 6 its two USB lines.
TEST_F(SoundSelectionBlockTest, TheOnePopupOffersTheTriggersOwnSoundsAndStoresExactlyOne) {
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = {};
    auto& picker = *usbPlugBlock().soundPicker();
    // The CPU line is not on offer for the USB trigger; headings are not choosable.
    EXPECT_EQ(texts(*picker.popup().model()),
              (QStringList{"usb_plug (default)", "Meme", "Bruh \u2014 Meme", "Thud \u2014 Meme",
                           "Thick Australian", "USB In 1 \u2014 Thick Australian",
                           "USB In 2 \u2014 Thick Australian", "Valley Girl",
                           "USB In 1 \u2014 Valley Girl"}))
        << "each built-in names its voice: several share a name";
    EXPECT_EQ(picker.popup().currentText(), "usb_plug (default)");
    EXPECT_FALSE(picker.popup().model()->flags(picker.popup().model()->index(1, 0)) &
                 Qt::ItemIsSelectable);

    // Each choice replaces the stored list instead of adding to it: row 6 stores just USB In 2,
    // row 0 stores an empty list, which stands for the default, and row 2 then stores just Bruh.
    struct Case {
        int row;
        PathList stored;
    };
    for (const Case& c : {Case{6, {sound("Thick Australian/USB In 2.mp3")}}, Case{0, {}},
                          Case{2, {sound("Meme/Bruh.mp3")}}}) {
        choose(picker.popup(), c.row);
        EXPECT_EQ(store->usbPlugSoundPaths.get(), c.stored) << c.row;
        EXPECT_EQ(picker.popup().currentIndex(), c.row);
    }
    // A built-in of another trigger that this one uses is offered too.
    store->usbPlugSoundPaths = {sound("Thick Australian/CPU 1.mp3")};
    // The popup follows a change made in the store, without being rebuilt by the test. CPU 1 was
    // not among the rows above, so it had to be added for this value.
    EXPECT_EQ(picker.popup().currentText(), QString("CPU 1 \u2014 Thick Australian"));
}

// Removing a built-in has to clean up the stored paths and the rows on offer, in either mode. With
// one sound the stored list becomes empty, which the popup shows as the default.
TEST_F(SoundSelectionBlockTest, ARemovedBuiltInFallsBackToTheDefaultAndLeavesTheList) {
    const auto gone = sound("Thick Australian/USB In 2.mp3");
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = {gone};
    auto& block = usbPlugBlock();
    EXPECT_EQ(block.soundPicker()->popup().currentText(),
              QString("USB In 2 \u2014 Thick Australian"));
    services().library.removeBuiltInSound("Thick Australian", gone);
    EXPECT_EQ(block.soundPicker()->popup().currentText(), "usb_plug (default)");
    EXPECT_TRUE(store->usbPlugSoundPaths.get().empty());
    EXPECT_FALSE(texts(*block.soundPicker()->popup().model())
                     .contains(QString("USB In 2 \u2014 Thick Australian")));

    // In shuffle mode only the removed path leaves the store and the other choice stays.
    const auto other = sound("Valley Girl/USB In 1.mp3");
    choose(block.modePicker(), "Multiple (shuffle)");
    flushDeletes();
    store->usbPlugSoundPaths = {other, sound("Meme/Thud.m4a")};
    auto& multi = *block.multiSoundPicker();
    services().library.removeBuiltInSound("Valley Girl", other);
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{sound("Meme/Thud.m4a")});
    // The heading Valley Girl goes as well: its remaining file, Charger Off 1, is not on offer for
    // this trigger, so no row is left under it. USB In 2 is missing from the first half of the
    // test.
    EXPECT_EQ(texts(*multi.list().model()),
              (QStringList{"Meme", "Bruh", "Thud", "Thick Australian", "USB In 1"}));
}

// A stored path from another install folder is matched to the present tree by its voice folder and
// file name: ".../Thick Australian/CPU 1.mp3" becomes the file of that name under the temp share
// folder. A path with no counterpart is kept as it was, in its place, and gets no tick.
TEST_F(SoundSelectionBlockTest, TheMultiPickerRelocatesBuiltInsWhenShown) {
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    // Chosen while the app lived in another folder.
    store->usbPlugSoundPaths = {"/opt/old-copy/share/bellwick/Sounds/Thick Australian/CPU 1.mp3",
                                "/gone/custom.mp3"};
    auto& block = usbPlugBlock();
    // Building the block is enough to rewrite the store; no click is needed.
    EXPECT_EQ(store->usbPlugSoundPaths.get(),
              (PathList{sound("Thick Australian/CPU 1.mp3"), "/gone/custom.mp3"}));
    EXPECT_EQ(ticked(*block.multiSoundPicker()->list().model()), QStringList{"CPU 1"});
}

// The stored order is the order of ticking, not of the list: Thud is ticked before Bruh and stays
// first, although Bruh is the upper row. Unticking takes out that one path and leaves the rest.
TEST_F(SoundSelectionBlockTest, TicksKeepTheirOrderAndTheNoteShowsFromTwo) {
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = {};
    auto& multi = *usbPlugBlock().multiSoundPicker();
    // isHidden() asks about the note's own state, so the answer does not depend on whether its
    // parents are on screen. The note is hidden at 0 and 1 ticks, shown at 2 and hidden again at
    // 1.
    EXPECT_TRUE(multi.note().isHidden());
    tick(multi.list(), "Thud", true);
    EXPECT_TRUE(multi.note().isHidden());
    tick(multi.list(), "Bruh", true);
    EXPECT_FALSE(multi.note().isHidden());
    EXPECT_EQ(multi.note().text(),
              QString::fromUtf8(
                  "Multiple sounds selected \u2014 one is chosen at random for each event."));
    EXPECT_EQ(store->usbPlugSoundPaths.get(),
              (PathList{sound("Meme/Thud.m4a"), sound("Meme/Bruh.mp3")}));
    tick(multi.list(), "Thud", false);
    EXPECT_TRUE(multi.note().isHidden());
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{sound("Meme/Bruh.mp3")});
    EXPECT_LE(multi.list().height(), MultiSoundPicker::maxListHeight);
}

// The darkest pixel edge of an unchecked item's box against the row's background, in a dark
// palette whose Base is darker than its Window (where styles' own box edges vanish).
TEST_F(SoundSelectionBlockTest, AnUncheckedBoxInTheListStandsOutInADarkPalette) {
    // The palette belongs to the whole application, so it is set before the block is built and its
    // widgets take it from the start.
    QApplication::setPalette(darkPalette());
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = {};
    auto& list = usbPlugBlock().multiSoundPicker()->list();
    QApplication::processEvents();
    // The row is looked up by its text, since headings take up rows too.
    QModelIndex thud;
    for (int r = 0; r < list.model()->rowCount(); ++r)
        if (list.model()->index(r, 0).data().toString() == "Thud") thud = list.model()->index(r, 0);
    ASSERT_TRUE(thud.isValid());
    const QImage shot = list.viewport()->grab().toImage();
    const QRect row = list.visualRect(thud);
    // Sampled near the row's right end at mid height, away from the box and the short text, so it
    // is the plain row colour.
    const QColor background = shot.pixelColor(row.right() - 2, row.center().y());
    // The box sits before the text, at the row's left end.
    int strongest = 0;
    // Scans the left end of the row over its full height and a little more than that in width: a
    // row 20 pixels tall is searched over 24 columns.
    for (int x = row.left(); x < row.left() + row.height() + 4; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            // The difference counts in either direction, so an edge lighter than the row passes as
            // well as a darker one. Lightness runs from 0 to 255, and 60 is the least accepted.
            strongest = std::max(strongest, std::abs(c.lightness() - background.lightness()));
        }
    // Put back before the check, as the palette would otherwise carry over into tests that run
    // later in the same process.
    QApplication::setPalette(QApplication::style()->standardPalette());
    EXPECT_GE(strongest, 60) << "an unchecked box is no more than a faint shade of the row";
}

// The file chooser must not be asked for before the disclaimer is accepted, so the number of
// recorded requests is checked at each step: 0 after Cancel, 1 on agreeing, 2 on the next click,
// which shows no sheet.
TEST_F(SoundSelectionBlockTest, AddAsksForTheDisclaimerUntilItIsAccepted) {
    store->usbPlugSoundMode = SoundSelectionMode::single;
    const PathList before = store->usbPlugSoundPaths.get();
    auto& picker = *usbPlugBlock().soundPicker();
    picker.addButton().click();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(ui->chooserRequests.empty());
    // Cancelling records nothing, which is why the same button asks again below.
    buttonNamed(*sheet(), "Cancel")->click();
    flushDeletes();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_FALSE(DisclaimerSheet::acknowledged(services().defaults));

    picker.addButton().click();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(ui->chooserRequests.empty());
    buttonNamed(*sheet(), "I Understand & Agree")->click();
    flushDeletes();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(DisclaimerSheet::acknowledged(services().defaults));
    ASSERT_EQ(ui->chooserRequests.size(), 1u);  // the file dialog came at once
    EXPECT_FALSE(ui->chooserRequests[0].multiple);

    picker.addButton().click();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(ui->chooserRequests.size(), 2u);
    EXPECT_EQ(store->usbPlugSoundPaths.get(), before);  // nothing chosen, nothing changed
}

// The keys are sent to the sheet itself. Escape has to act like Cancel and leave no
// acknowledgement, and Return like the agree button, which goes straight on to the chooser.
TEST_F(SoundSelectionBlockTest, TheSheetClosesWithEscAndAgreesWithReturn) {
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    auto& multi = *usbPlugBlock().multiSoundPicker();
    multi.addButton().click();
    ASSERT_NE(sheet(), nullptr);
    QTest::keyClick(sheet(), Qt::Key_Escape);
    flushDeletes();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_FALSE(DisclaimerSheet::acknowledged(services().defaults));
    multi.addButton().click();
    ASSERT_NE(sheet(), nullptr);
    QTest::keyClick(sheet(), Qt::Key_Return);
    flushDeletes();
    EXPECT_TRUE(DisclaimerSheet::acknowledged(services().defaults));
    ASSERT_EQ(ui->chooserRequests.size(), 1u);
    // The multi picker asks for several files at once, where the single picker asks for one.
    EXPECT_TRUE(ui->chooserRequests[0].multiple);
}

// Replacing keeps the file name, so the path stays the same and only the contents change. The list
// must therefore still have one Honk, and the file must read "new".
TEST_F(SoundSelectionBlockTest, ImportingANameThatExistsReplacesTheSoundAndSelectsIt) {
    // With the acknowledgement already stored, the add button goes straight to the chooser.
    services().defaults.set(std::string(DisclaimerSheet::acknowledgedKey), true);
    // The library's first scan ended in SetUp(), so it learns of this file only through the
    // reload. Without that the import would meet no known sound of this name.
    temp.write("home/.local/share/Bellwick/CustomSounds/Honk.mp3", "old");
    services().library.reload();
    settle(counting.posts + 1);
    store->usbPlugSoundMode = SoundSelectionMode::single;
    auto& picker = *usbPlugBlock().soundPicker();
    // The chooser's answer is set before the click, because the import starts within it and stops
    // at the replace question.
    ui->chosenFiles = {temp.write("Downloads/Honk.mp3", "new")};
    picker.addButton().click();
    ASSERT_TRUE(answerReplace(&ReplaceSheet::replaceButton));
    const auto imported = (customDir() / "Honk.mp3").string();
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{imported});
    EXPECT_EQ(picker.popup().currentText(), "Honk");
    EXPECT_EQ(texts(*picker.popup().model()).count("Honk"), 1);
    EXPECT_EQ(services().library.customSounds().size(), 1u);
    std::ifstream in(imported);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    // The new sound is played at once.
    ASSERT_NE(ui->audio.last(), nullptr);
    EXPECT_EQ(ui->audio.last()->request.file, imported);
}

// Keeping both gives the import a free name, "Honk 2.mp3", and leaves the old file's path and
// contents alone. The CPU trigger refers to the old path, so it shows whether a choice elsewhere
// was dragged along.
TEST_F(SoundSelectionBlockTest, KeepBothSelectsTheNewSoundAndLeavesTheOtherTriggersOnTheOld) {
    services().defaults.set(std::string(DisclaimerSheet::acknowledgedKey), true);
    const auto honk = temp.write("home/.local/share/Bellwick/CustomSounds/Honk.mp3", "old");
    services().library.reload();
    settle(counting.posts + 1);
    store->cpuSoundPaths = {honk.string()};
    store->usbPlugSoundMode = SoundSelectionMode::single;
    auto& picker = *usbPlugBlock().soundPicker();
    ui->chosenFiles = {temp.write("Downloads/Honk.mp3", "new")};
    picker.addButton().click();
    ASSERT_TRUE(replaceSheet());
    // The accessor returns null when the question covers a single file, so callers have to test it
    // before ticking the box.
    EXPECT_FALSE(replaceSheet()->applyToAll()) << "one file: no answer for all";
    ASSERT_TRUE(answerReplace(&ReplaceSheet::keepBothButton));
    const auto kept = (customDir() / "Honk 2.mp3").string();
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{kept});
    EXPECT_EQ(picker.popup().currentText(), "Honk 2");
    EXPECT_EQ(store->cpuSoundPaths.get(), PathList{honk.string()});
    std::ifstream in(honk);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    ASSERT_NE(ui->audio.last(), nullptr);
    EXPECT_EQ(ui->audio.last()->request.file, kept) << "the new one is played";
}

// The copy fails only after the user has agreed to replace, the moment when the old sound could be
// lost. The old contents, the stored choice and the silence of the player are all checked, along
// with the one alert.
TEST_F(SoundSelectionBlockTest, AnImportThatFailsKeepsTheSoundAndTheChoiceAndSaysWhy) {
    services().defaults.set(std::string(DisclaimerSheet::acknowledgedKey), true);
    const auto honk = temp.write("home/.local/share/Bellwick/CustomSounds/Honk.mp3", "old");
    services().library.reload();
    settle(counting.posts + 1);
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = {honk.string()};
    auto& picker = *usbPlugBlock().soundPicker();
    // This is the services' scripted file object, not the fixture's own files member, so the
    // store's saves are not affected.
    ui->files.fail(ScriptedFiles::Operation::copy,
                   std::make_error_code(std::errc::no_space_on_device));
    ui->chosenFiles = {temp.write("Downloads/Honk.mp3", "new")};
    picker.addButton().click();
    ASSERT_TRUE(answerReplace(&ReplaceSheet::replaceButton));
    QApplication::processEvents();
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{honk.string()});
    std::ifstream in(honk);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Couldn't import “Honk.mp3”");
    // The error code is put into words for the user: no_space_on_device reads as a full disk.
    EXPECT_EQ(alerts.shown[0].informativeText, "The disk is full.");
    EXPECT_TRUE(ui->audio.plays.empty());
}

// The middle file is never written, so its import fails between two that work. It must neither
// stop b.m4a nor leave a path behind, and the existing choice stays in front of the new ones.
TEST_F(SoundSelectionBlockTest, SeveralImportsAreAppendedOnceAndAFailedOneChangesNothing) {
    services().defaults.set(std::string(DisclaimerSheet::acknowledgedKey), true);
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = {sound("Meme/Thud.m4a")};
    auto& multi = *usbPlugBlock().multiSoundPicker();
    ui->chosenFiles = {temp.write("Downloads/a.wav", "a"), temp / "Downloads/missing.mp3",
                       temp.write("Downloads/b.m4a", "b")};
    multi.addButton().click();
    EXPECT_EQ(store->usbPlugSoundPaths.get(),
              (PathList{sound("Meme/Thud.m4a"), (customDir() / "a.wav").string(),
                        (customDir() / "b.m4a").string()}));
    EXPECT_EQ(ticked(*multi.list().model()), (QStringList{"Thud", "a", "b"}));
    EXPECT_TRUE(ui->audio.plays.empty());  // the multi picker does not play what it adds
}

// The list is a few rows tall with its own scroll, counts what is ticked, and "Clear" unticks
// everything at once.
TEST_F(SoundSelectionBlockTest, TheListIsShortCountsTheTicksAndClearEmptiesIt) {
    // A plain ofstream does not create folders, so the folder has to exist before the loop.
    fs::create_directories(customDir());
    // Counting from 10 gives every name two digits, "mine 10" to "mine 39", so no name is the
    // beginning of another and a row can be found by its text.
    for (int i = 0; i < 30; ++i)
        std::ofstream(customDir() / ("mine " + std::to_string(10 + i) + ".mp3")) << "ID3";
    // Read before the reload, so the target also counts a scan that hands back its result before
    // settle() is reached.
    int before = counting.posts;
    services().library.reload();
    settle(before + 1);
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = {sound("Meme/Thud.m4a"), sound("Meme/Bruh.mp3")};
    auto& multi = *usbPlugBlock().multiSoundPicker();
    QApplication::processEvents();
    // Row 0 is a heading, so the height is taken from row 1, a sound.
    const int rowHeight = multi.list().sizeHintForRow(1);
    // The frame is drawn above and below the rows, hence twice its width on top of the visible
    // rows.
    EXPECT_LE(multi.list().height(),
              MultiSoundPicker::maxVisibleRows * rowHeight + 2 * multi.list().frameWidth());
    EXPECT_TRUE(multi.list().verticalScrollBar()->isVisible()) << "the rest scrolls";
    // Two Meme sounds, the trigger's three own lines, thirty custom ones.
    EXPECT_EQ(multi.count().text(), "2 of 35 chosen");
    tick(multi.list(), "mine 12", true);
    EXPECT_EQ(multi.count().text(), "3 of 35 chosen");
    EXPECT_TRUE(multi.clearButton().isEnabled());
    multi.clearButton().click();
    EXPECT_TRUE(store->usbPlugSoundPaths.get().empty());
    EXPECT_EQ(multi.count().text(), "0 of 35 chosen");
    EXPECT_FALSE(multi.clearButton().isEnabled()) << "nothing left to clear";
    EXPECT_TRUE(ticked(*multi.list().model()).isEmpty());

    // A sound added through the picker is ticked and scrolled into the list's view.
    services().defaults.set(std::string(DisclaimerSheet::acknowledgedKey), true);
    ui->chosenFiles = {temp.write("Downloads/zz last.mp3", "z")};
    multi.addButton().click();
    QApplication::processEvents();
    // The added row becomes the current one, which is how it is found here. The list is longer
    // than its viewport, so the row's rectangle must lie wholly inside for the sound to count as
    // shown.
    const QModelIndex added = multi.list().currentIndex();
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(added.data().toString(), "zz last");
    EXPECT_TRUE(multi.list().viewport()->rect().contains(multi.list().visualRect(added)));
}

// A preview is an explicit request, so it sounds despite the mute, but at the global volume of
// 0.25. With nothing chosen it draws from the trigger's defaults, which are narrower than what is
// on offer: Bruh can be chosen but is not among them.
TEST_F(SoundSelectionBlockTest, PreviewPlaysTheChoiceOrADefaultAtTheVolumeEvenWhenMuted) {
    store->globalMute = true;
    store->globalVolume = 0.25;
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = {};
    auto& block = usbPlugBlock();
    // Takes one sound out of the defaults, so a draw that still used it would fall outside the set
    // below.
    services().library.removeBuiltInSound("Valley Girl", sound("Valley Girl/USB In 1.mp3"));
    const std::set<std::string> defaults{sound("Thick Australian/USB In 1.mp3"),
                                         sound("Thick Australian/USB In 2.mp3"),
                                         sound("Meme/Thud.m4a")};
    // The draw is random, so it is repeated to give a wrong candidate many chances to turn up.
    // Each play is finished before the next click, which would otherwise stop it instead of
    // starting another.
    for (int i = 0; i < 20; ++i) {
        block.soundPicker()->previewButton().click();
        ASSERT_NE(ui->audio.last(), nullptr);
        EXPECT_TRUE(defaults.count(ui->audio.last()->request.file.string()))
            << ui->audio.last()->request.file;
        EXPECT_FLOAT_EQ(ui->audio.last()->request.volume, 0.25f);
        ui->audio.finish(ui->audio.last());  // the next click plays again
    }
    store->usbPlugSoundPaths = {sound("Meme/Bruh.mp3")};
    auto& preview = block.soundPicker()->previewButton();
    EXPECT_EQ(preview.accessibleName(), "Preview");
    EXPECT_EQ(preview.toolTip(), "Preview");
    preview.click();
    EXPECT_EQ(ui->audio.last()->request.file, sound("Meme/Bruh.mp3"));
    // While its preview plays the button stops it.
    EXPECT_EQ(preview.accessibleName(), "Stop Preview");
    EXPECT_EQ(preview.toolTip(), "Stop Preview");
    // The count is taken while the preview plays: a second click has to stop it without starting a
    // new play, so the number must not change.
    const auto plays = ui->audio.plays.size();
    preview.click();
    EXPECT_TRUE(ui->audio.last()->stopped);
    EXPECT_EQ(ui->audio.plays.size(), plays);
    EXPECT_EQ(preview.accessibleName(), "Preview");

    choose(block.modePicker(), "Multiple (shuffle)");
    flushDeletes();
    store->usbPlugSoundPaths = {sound("Meme/Bruh.mp3"), ""};
    block.multiSoundPicker()->previewButton().click();
    EXPECT_EQ(ui->audio.last()->request.file, sound("Meme/Bruh.mp3"));
}

// A missing file is shown by its name without the extension and a remark, and its path stays
// stored. This differs from a built-in removed through the library, whose path is dropped.
TEST_F(SoundSelectionBlockTest, FilesThatAreGoneShowWithoutChangingTheStoredList) {
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = {"/nowhere/Old Honk.mp3"};
    auto& block = usbPlugBlock();
    EXPECT_EQ(block.soundPicker()->popup().currentText(), "Old Honk (file not found)");
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{"/nowhere/Old Honk.mp3"});
    // The accessible names are the two labels given to the block's constructor: the first names
    // the mode picker, the second the sound popup.
    EXPECT_EQ(block.modePicker().accessibleName(), "Plug-in sounds");
    EXPECT_EQ(block.soundPicker()->popup().accessibleName(), "Sound");
}

}  // namespace
}  // namespace bellwick::test

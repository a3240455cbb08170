/*
 * Runs the sounds tab against a small library of seven built-in sounds in three categories, plus
 * custom files written by the tests. It covers listing, search, previews, removal, renaming and
 * importing, and checks the visible rows, the counts text, the files on disk and the triggers that
 * name a sound. An import goes from the disclaimer to the file chooser, then to a question about
 * taken names, then to copying, so importFinished and settleLibrary both come before its result is
 * read. The screenshot test at the end saves pictures and compares nothing.
 */
#include "ui/tabs/SoundsTab.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <map>

#include "../Screenshots.h"
#include "../WidgetActions.h"
#include "SoundsTabFixture.h"
#include "sounds/SoundLibrary.h"
#include "ui/controls/SearchBar.h"
#include "ui/sheets/DisclaimerSheet.h"
#include "ui/sheets/RenameSheet.h"
#include "ui/tabs/SoundListView.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

TEST_F(SoundsTabTest, TheWholeLibraryByCategoryThenTheEmptyCustomSection) {
    build();
    // In these lists "# " marks a heading and "! " a note, while plain entries are sounds. The
    // Custom heading stays when there is nothing under it, with the note in place of sounds.
    EXPECT_EQ(rows(), (QStringList{"# Meme", "Bruh", "Thud", "# Thick Australian", "CPU 1",
                                   "USB In 1", "USB In 2", "# Valley Girl", "Charger Off 1",
                                   "USB In 1", "# Custom", "! No custom sounds yet."}));
    EXPECT_EQ(tab().counts().text(), QString("0 custom \u00B7 7 built-in"));
    auto& thud = row("Thud");
    EXPECT_TRUE(thud.isBuiltIn());
    EXPECT_TRUE(thud.previewButton().isVisible());
    EXPECT_FALSE(thud.renameButton().isVisible()) << "built-ins cannot be renamed";
    EXPECT_EQ(thud.previewButton().accessibleName(), "Preview Thud");
    EXPECT_EQ(thud.deleteButton().accessibleName(), "Remove Thud");
    EXPECT_EQ(thud.deleteButton().toolTip(), "Remove");
    EXPECT_EQ(tab().searchBar().field().placeholderText(), "Search sounds");
}

TEST_F(SoundsTabTest, SearchIsTrimmedLowerCasedAndMatchesCategoriesWhole) {
    build();
    addCustom({"usb anthem.wav", "Other.mp3"});
    type("usb");
    const QStringList usb = rows();
    // A heading is kept when something under it matches, so Meme goes. usb anthem and the
    // built-ins in capitals both match, as case plays no part.
    EXPECT_EQ(usb, (QStringList{"# Thick Australian", "USB In 1", "USB In 2", "# Valley Girl",
                                "USB In 1", "# Custom", "usb anthem"}));
    type("  USB ");
    EXPECT_EQ(rows(), usb) << "two spaces, USB, one space match what usb matches";
    type("\tusB\t");
    EXPECT_EQ(rows(), usb);
    // "alley" is inside Valley Girl but in no sound name, so Charger Off 1 is listed through its
    // category alone.
    type("alley");
    EXPECT_EQ(rows(), (QStringList{"# Valley Girl", "Charger Off 1", "USB In 1"}))
        << "part of a category name shows the whole category; Custom goes";
    EXPECT_EQ(tab().counts().text(), QString("2 custom \u00B7 7 built-in"))
        << "the counts ignore the search";
}

TEST_F(SoundsTabTest, NoMatchShowsOnlyTheNoteWithTheTextAsTyped) {
    build();
    type("  zebra ");
    // The match works on trimmed text, but the note quotes the field as typed, two spaces before
    // and one after.
    EXPECT_EQ(rows(), (QStringList{"! No sounds match \u201C  zebra \u201D"}));
    EXPECT_TRUE(tab().list().visibleRows().empty());
}

TEST_F(SoundsTabTest, TheClearButtonShowsForAnyTextSpacesIncludedAndEmptiesTheField) {
    build();
    auto& clear = tab().searchBar().clearButton();
    EXPECT_FALSE(clear.isVisible());
    EXPECT_EQ(clear.accessibleName(), "Clear search");
    QTest::keyClick(&tab().searchBar().field(), Qt::Key_Space);
    EXPECT_TRUE(clear.isVisible()) << "a space is something typed";
    EXPECT_EQ(rows().last(), "! No custom sounds yet.") << "a blank search is no search";
    QTest::keyClicks(&tab().searchBar().field(), "meme");
    clear.click();
    QApplication::processEvents();
    EXPECT_TRUE(tab().searchBar().field().text().isEmpty());
    EXPECT_FALSE(clear.isVisible());
    // Four headings, seven sounds and the note for the empty Custom section make 12.
    EXPECT_EQ(rows().size(), 12);
}

TEST_F(SoundsTabTest, RemovingABuiltInHidesItAtOnceAndItsCategoryWithTheLastOne) {
    build();
    // The search matches the category, so both its sounds show though neither is named meme. Once
    // the last one is hidden nothing matches any more, and the note takes over.
    type("meme");
    row("Thud").deleteButton().click();
    QApplication::processEvents();
    EXPECT_EQ(rows(), (QStringList{"# Meme", "Bruh"})) << "no confirmation";
    EXPECT_EQ(tab().counts().text(), QString("0 custom \u00B7 6 built-in"));
    row("Bruh").deleteButton().click();
    QApplication::processEvents();
    EXPECT_EQ(rows(), (QStringList{"! No sounds match \u201Cmeme\u201D"}));
    EXPECT_EQ(tab().counts().text(), QString("0 custom \u00B7 5 built-in"));
    EXPECT_TRUE(services().library.isRemoved("Meme", temp / "share/Sounds/Meme/Bruh.mp3"));
}

TEST_F(SoundsTabTest, PreviewPlaysTheFileAtTheGlobalVolumeAlsoWhenMuted) {
    build();
    // Mute is on while the expected volume is the plain 0.4, so a preview that obeyed mute would
    // fail here.
    store->globalMute = true;
    store->globalVolume = 0.4;
    row("Thud").previewButton().click();
    ASSERT_EQ(ui->audio.plays.size(), 1u);
    EXPECT_EQ(ui->audio.playedPaths()[0], (temp / "share/Sounds/Meme/Thud.m4a").string());
    EXPECT_FLOAT_EQ(ui->audio.last()->request.volume, 0.4f);
}

TEST_F(SoundsTabTest, KeyboardPreviewsRenamesAndDeletesTheCurrentRow) {
    build();
    addCustom({"Mine.mp3"});
    auto& list = tab().list();
    list.setFocus();
    list.setCurrentIndex(tab().model().index(tab().model().rowOf(customDir() / "Mine.mp3"), 0));
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(ui->audio.playedPaths(),
              std::vector<std::string>{(customDir() / "Mine.mp3").string()});
    QTest::keyClick(&list, Qt::Key_F2);
    ASSERT_TRUE(tab().renameSheet());
    // Closing the sheet without renaming leaves Mine.mp3 under its name for the Delete below.
    tab().renameSheet()->reject();
    QTest::keyClick(&list, Qt::Key_Delete);
    settleLibrary();
    EXPECT_FALSE(fs::exists(customDir() / "Mine.mp3"));
}

TEST_F(SoundsTabTest, DeletingACustomSoundHappensAtOnceAndEmptiesTheTriggersUsingIt) {
    build();
    addCustom({"Mine.mp3"});
    const std::string mine = (customDir() / "Mine.mp3").string();
    store->usbPlugSoundPaths = {mine};
    row("Mine").deleteButton().click();
    settleLibrary();
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(store->usbPlugSoundPaths.get().empty());
    EXPECT_EQ(rows().last(), "! No custom sounds yet.");
}

TEST_F(SoundsTabTest, AddSoundAsksOnceThenImportsEveryChosenFileSkippingFailures) {
    build();
    // gone.mp3 is never written, and it stands between two good files, so its failure has to leave
    // the one after it unaffected.
    ui->chosenFiles = {temp.write("in/First.mp3", "ID3 1"), temp / "in/gone.mp3",
                       temp.write("in/Second.wav", "RIFF")};
    tab().addSoundButton().click();
    QDialog* sheet = disclaimer();
    ASSERT_TRUE(sheet) << "the disclaimer comes first";
    buttonNamed(*sheet, "Cancel")->click();
    // The closed sheet is destroyed by a deferred delete. Running it now keeps the next
    // disclaimer() from finding the old sheet.
    flushDeletes();
    EXPECT_TRUE(ui->chooserRequests.empty());
    EXPECT_FALSE(defaults->get<bool>("customSoundDisclaimerAcknowledged").value_or(false));

    tab().addSoundButton().click();
    sheet = disclaimer();
    ASSERT_TRUE(sheet) << "again, until accepted";
    buttonNamed(*sheet, "I Understand & Agree")->click();
    flushDeletes();
    ASSERT_EQ(ui->chooserRequests.size(), 1u) << "accepting opens the file dialog at once";
    EXPECT_TRUE(ui->chooserRequests[0].multiple);
    ASSERT_TRUE(importFinished());
    settleLibrary();
    EXPECT_EQ(rows().mid(rows().indexOf("# Custom")), (QStringList{"# Custom", "First", "Second"}));
    EXPECT_EQ(tab().counts().text(), QString("2 custom \u00B7 7 built-in"));
    EXPECT_TRUE(ui->audio.plays.empty()) << "nothing is previewed";

    tab().addSoundButton().click();
    EXPECT_FALSE(disclaimer()) << "never again once accepted";
    EXPECT_EQ(ui->chooserRequests.size(), 2u);
    ASSERT_TRUE(importFinished());
}

TEST_F(SoundsTabTest, FilesThatCouldNotBeImportedAreNamedInOneAlertWithWhy) {
    build();
    defaults->set("customSoundDisclaimerAcknowledged", true);
    addCustom({"Beep.wav"});
    // Makes the copy from this one source fail as if the disk were full. gone.mp3 fails by being
    // absent and Fine.mp3 succeeds, so a single import meets two kinds of failure and a success.
    ui->files.fail(ScriptedFiles::Operation::copy,
                   std::make_error_code(std::errc::no_space_on_device), temp / "in/Beep.wav");
    ui->chosenFiles = {temp.write("in/Beep.wav", "RIFF new"), temp / "in/gone.mp3",
                       temp.write("in/Fine.mp3", "ID3 fine")};
    tab().addSoundButton().click();
    ASSERT_TRUE(answerReplace(&ReplaceSheet::replaceButton));
    ASSERT_TRUE(importFinished());
    settleLibrary();
    QApplication::processEvents();

    ASSERT_EQ(alerts.ids(), std::vector<std::string>{"alert.soundImport"});
    EXPECT_EQ(alerts.shown[0].message, "Couldn't import 2 sounds");
    EXPECT_EQ(alerts.shown[0].informativeText,
              "Beep.wav: the disk is full\ngone.mp3: the file or folder no longer exists");
    // The failed replacement must leave the old bytes, "ID3 Beep.wav" from addCustom, and not
    // "RIFF new" or an empty file.
    std::ifstream kept(customDir() / "Beep.wav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "ID3 Beep.wav");
    EXPECT_EQ(rows().mid(rows().indexOf("# Custom")), (QStringList{"# Custom", "Beep", "Fine"}));
}

// Two files named as a custom sound, which a trigger uses, and one free name, answered in
// each way the question allows; each case with names of its own.
TEST_F(SoundsTabTest, ATakenNameIsAskedAboutAndTheAnswersDecideWhatIsReplacedOrKept) {
    using Answer = QPushButton& (ReplaceSheet::*)();
    // One answer to one question: the button to press, and whether the answer also covers the
    // clashes that remain.
    struct Step {
        Answer button;
        bool applyToAll;
    };
    // A case is one import into a folder where the named sound already holds "old". Its name is
    // also the stem of its files, so no case name may begin with another, or their files would mix
    // in the check.
    struct Case {
        const char* name;  // of the sound there, and of two of the chosen files
        std::vector<Step> steps;
        // Keys are what follows the case name, such as ".wav" or " 2.wav", because the check
        // strips that name first.
        std::map<std::string, std::string> afterwards;  // file name: bytes
    };
    const Answer replace = &ReplaceSheet::replaceButton, keepBoth = &ReplaceSheet::keepBothButton,
                 cancel = &ReplaceSheet::cancelButton;
    // The files arrive as A, F, B, with A and B under the taken name and F under a free one.
    // Replacing for all puts A over "old" and then B over A, so B is left; keeping both for all
    // numbers them 2 and 3. Cancel drops the whole import, the free F included.
    const Case cases[] = {
        {"Replace then Keep Both",
         {{replace, false}, {keepBoth, false}},
         {{".wav", "A"}, {" 2.wav", "B"}, {".mp3", "F"}}},
        {"Keep Both for all",
         {{keepBoth, true}},
         {{".wav", "old"}, {" 2.wav", "A"}, {" 3.wav", "B"}, {".mp3", "F"}}},
        {"Replace for all", {{replace, true}}, {{".wav", "B"}, {".mp3", "F"}}},
        {"Cancel", {{cancel, false}}, {{".wav", "old"}}},
    };
    build();
    defaults->set("customSoundDisclaimerAcknowledged", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const auto sound = customDir() / (name + ".wav");
        fs::create_directories(customDir());
        std::ofstream(sound) << "old";
        store->usbPlugSoundPaths = {sound.string()};
        ui->chosenFiles = {temp.write("a/" + name + ".wav", "A"),
                           temp.write("in/" + name + ".mp3", "F"),
                           temp.write("b/" + name + ".wav", "B")};
        tab().addSoundButton().click();

        auto* first = replaceSheet();
        ASSERT_TRUE(first) << "asked before anything is copied";
        EXPECT_EQ(first->windowTitle().toStdString(), "Replace \u201C" + name + ".wav\u201D?");
        EXPECT_TRUE(first->keepBothButton().isDefault());
        ASSERT_TRUE(first->applyToAll()) << "the second file clashes with the first";
        // Each step answers one question. Between steps a further question must be up, now without
        // the choice to apply to all, which is null when no other clash is left.
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(answerReplace(c.steps[i].button, c.steps[i].applyToAll));
            if (i + 1 < c.steps.size()) {
                ASSERT_TRUE(replaceSheet());
                EXPECT_FALSE(replaceSheet()->applyToAll()) << "the last question is alone";
            }
        }
        EXPECT_FALSE(replaceSheet());
        ASSERT_TRUE(importFinished());
        settleLibrary();
        std::map<std::string, std::string> afterwards;
        for (auto& entry : fs::directory_iterator(customDir())) {
            const std::string file = entry.path().filename();
            // Files of the earlier cases are still in the folder and are passed over by name.
            if (!file.starts_with(name)) continue;
            std::ifstream in(entry.path());
            afterwards[file.substr(name.size())] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
        EXPECT_EQ(afterwards, c.afterwards);
        EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{sound.string()})
            << "the trigger keeps the sound it named";
        EXPECT_TRUE(alerts.shown.empty());
    }
}

TEST_F(SoundsTabTest, TheQuestionAnswersFromTheKeyboard) {
    struct Key {
        Qt::Key key;
        const char* lands;  // the new file's name, none when nothing was imported
    };
    // Return presses the default button, Keep Both, so Beep.wav comes in as Beep 2.wav. Escape
    // cancels and nothing is imported.
    const Key keys[] = {{Qt::Key_Return, "Beep 2.wav"}, {Qt::Key_Escape, nullptr}};
    build();
    defaults->set("customSoundDisclaimerAcknowledged", true);
    addCustom({"Beep.wav"});
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        ui->chosenFiles = {temp.write("in/Beep.wav", "RIFF new")};
        tab().addSoundButton().click();
        ASSERT_TRUE(replaceSheet());
        EXPECT_FALSE(replaceSheet()->applyToAll());
        QTest::keyClick(replaceSheet(), k.key);
        QApplication::processEvents();
        flushDeletes();
        EXPECT_FALSE(replaceSheet());
        ASSERT_TRUE(importFinished());
        settleLibrary();
        EXPECT_EQ(fs::exists(customDir() / "Beep 2.wav"), k.lands != nullptr);
        // The copy is taken away so that the Escape round starts without it; otherwise its check
        // that there is no Beep 2.wav would fail.
        if (k.lands) fs::remove(customDir() / k.lands);
    }
}

// Adds the two steps the rename tests share: opening the sheet for a row, and reading the custom
// folder straight from disk without going through the library.
class RenameTest : public SoundsTabTest {
  protected:
    // The reference is good while the sheet is open; once it has closed, renameSheet() gives null.
    // EXPECT_TRUE is used because ASSERT_TRUE works only in functions that return void.
    RenameSheet& openRename(const QString& name) {
        row(name).renameButton().click();
        QApplication::processEvents();
        EXPECT_TRUE(tab().renameSheet());
        return *tab().renameSheet();
    }
    // The folder must exist, or directory_iterator throws, so call this after addCustom. The set
    // makes the order in which the folder lists its files irrelevant.
    std::set<std::string> customFiles() const {
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(customDir())) names.insert(e.path().filename());
        return names;
    }
};

TEST_F(RenameTest, OpensWithTheNameWithoutExtensionAndRenamesKeepingIt) {
    build();
    addCustom({"clip.mp3"});
    auto& sheet = openRename("clip");
    EXPECT_EQ(sheet.field().text(), "clip");
    EXPECT_EQ(sheet.field().placeholderText(), "Name");
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    // Spaces around the name are dropped and the extension is put back, giving Hello.mp3. A
    // leftover clip.mp3 would show up too, since the whole folder is compared.
    sheet.field().setText("  Hello  ");
    QTest::keyClick(&sheet.field(), Qt::Key_Return);
    settleLibrary();
    EXPECT_FALSE(tab().renameSheet());
    EXPECT_EQ(customFiles(), std::set<std::string>{"Hello.mp3"});
    EXPECT_TRUE(tab().list().rowFor("Hello"));
}

TEST_F(RenameTest, BlankNamesKeepRenameDisabled) {
    build();
    addCustom({"clip.mp3"});
    auto& sheet = openRename("clip");
    for (const char* blank : {"", "   ", " \t "}) {
        sheet.field().setText(blank);
        EXPECT_FALSE(sheet.renameButton().isEnabled()) << '"' << blank << '"';
    }
    sheet.field().setText(" x");
    EXPECT_TRUE(sheet.renameButton().isEnabled());
}

TEST_F(RenameTest, CancelEscAndEveryFailedRenameLeaveTheSoundAsItWas) {
    build();
    addCustom({"clip.mp3", "taken.mp3"});
    struct Case {
        const char* typed;
        bool viaEscape;
        bool cancel;
    };
    // The first four go through the Rename button and change nothing: the same name again, two
    // with a slash, and one in use. The last two type a name that is free, so it is Escape or
    // Cancel that keeps the sound as it was. Each round can open clip again because the one before
    // left it alone.
    for (const Case& c :
         {Case{"clip", false, false}, Case{"../x", false, false}, Case{"a/b", false, false},
          Case{"taken", false, false}, Case{"other", true, false}, Case{"other", false, true}}) {
        SCOPED_TRACE(c.typed);
        auto& sheet = openRename("clip");
        sheet.field().setText(c.typed);
        if (c.viaEscape)
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else if (c.cancel)
            sheet.cancelButton().click();
        else
            sheet.renameButton().click();
        settleLibrary();
        EXPECT_FALSE(tab().renameSheet()) << "the sheet closes";
        EXPECT_EQ(customFiles(), (std::set<std::string>{"clip.mp3", "taken.mp3"}));
        // This is where "../x" would lead, one level above the custom folder, if the typed text
        // were used as a path.
        EXPECT_FALSE(fs::exists(temp / "home/.local/share/Bellwick/x.mp3"));
    }
}

TEST_F(SoundsTabTest, OddFileNamesShowAsRowsAndKeepTheirFiles) {
    build();
    const std::string longName = std::string(251, 'l') + ".mp3";  // 255 bytes
    addCustom({"two\nlines.mp3", "--help.wav", longName, "USB In 1.mp3"});
    QStringList shown = rows();
    EXPECT_TRUE(shown.contains(QString("two\uFFFDlines"))) << "one line per row";
    EXPECT_TRUE(shown.contains("--help"));
    EXPECT_TRUE(shown.contains(QString(251, 'l')));
    // USB In 1 is in both Thick Australian and Valley Girl, and the custom one makes three.
    EXPECT_EQ(shown.count("USB In 1"), 3) << "a custom sound may share a built-in's name";
    EXPECT_EQ(tab().counts().text(), QString("4 custom \u00B7 7 built-in"));
    row("--help").deleteButton().click();
    settleLibrary();
    EXPECT_TRUE(fs::exists(customDir() / longName));
    EXPECT_TRUE(fs::exists(customDir() / "USB In 1.mp3"));
    EXPECT_TRUE(fs::exists(temp / "share/Sounds/Thick Australian/USB In 1.mp3"));
}

TEST_F(SoundsTabTest, AddSoundTakesNamesOfTheLongestLengthTheFileSystemAllows) {
    build();
    defaults->set("customSoundDisclaimerAcknowledged", true);
    const std::string longName = std::string(251, 'l') + ".mp3";  // 255 bytes
    // A 255-byte name leaves no room for a suffix, so an import that first copied to the same name
    // with something added would fail here.
    ui->chosenFiles = {temp.write("in/" + longName, "ID3 long"),
                       temp.write("in/-rf.mp3", "ID3 dash")};
    tab().addSoundButton().click();
    ASSERT_TRUE(importFinished());
    settleLibrary();
    EXPECT_TRUE(fs::exists(customDir() / longName));
    EXPECT_TRUE(fs::exists(customDir() / "-rf.mp3"));
    EXPECT_EQ(tab().counts().text(), QString("2 custom \u00B7 7 built-in"));
}

TEST_F(SoundsTabTest, AThousandCustomSoundsBindOnlyTheRowsOnScreen) {
    build();
    fs::create_directories(customDir());
    // Starting at 1000 gives each number four digits, so sorting by name equals sorting by number
    // and sound 1999 comes last.
    for (int i = 0; i < 1000; ++i)
        std::ofstream(customDir() / ("sound " + std::to_string(1000 + i) + ".mp3")) << "ID3";
    // The count is read before reload, so that settle waits for a post made after this point and
    // not for an earlier one.
    int before = counting.posts;
    services().library.reload();
    settle(before + 1);
    tab();
    EXPECT_EQ(tab().counts().text(), QString("1000 custom \u00B7 7 built-in"));
    EXPECT_LT(tab().list().visibleRows().size(), 40u);
    tab().list().scrollToBottom();
    QApplication::processEvents();
    ASSERT_FALSE(tab().list().visibleRows().empty());
    EXPECT_EQ(tab().list().visibleRows().back()->name(), "sound 1999");
    type("1500");
    EXPECT_EQ(rows(), (QStringList{"# Custom", "sound 1500"}));
}

TEST_F(SoundsTabTest, Screenshots) {
    build();
    addCustom({"Airhorn.mp3", "Victory Fanfare.wav", "Boss says hi.m4a"});
    // The function passed on runs once per picture, so each call builds a tab of its own.
    auto shoot = [this](const std::string& name, const QString& search) {
        saveScreenshots(name, [this, search] {
            auto t = std::make_unique<SoundsTab>(services());
            t->resize(600, 460);
            t->show();
            t->searchBar().field().setText(search);
            QApplication::processEvents();
            return std::unique_ptr<QWidget>(std::move(t));
        });
    };
    shoot("sounds-tab", "");
    shoot("sounds-tab-filtered", "usb");
    shoot("sounds-tab-no-match", "zebra");
    saveScreenshots("sounds-tab-undo", [this] {
        addCustom({"Airhorn.mp3"});  // the light picture's tab took it for good
        auto t = std::make_unique<SoundsTab>(services());
        t->resize(600, 460);
        t->show();
        QApplication::processEvents();
        t->list().rowFor("Airhorn")->deleteButton().click();
        t->list().setFocus();
        QApplication::processEvents();
        return std::unique_ptr<QWidget>(std::move(t));
    });
    saveScreenshots("disclaimer-sheet", [] {
        auto sheet = std::make_unique<DisclaimerSheet>([] {}, nullptr);
        // The unique_ptr owns the sheet; if closing also deleted it, it would be destroyed twice.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->show();
        return std::unique_ptr<QWidget>(std::move(sheet));
    });
    saveScreenshots("rename-sheet", [] {
        auto sheet = std::make_unique<RenameSheet>("Airhorn", nullptr);
        sheet->show();
        return std::unique_ptr<QWidget>(std::move(sheet));
    });
}

}  // namespace
}  // namespace bellwick::test

/*
 * Drives a sounds tab with clicks, key presses and a clock moved by hand, then reads back what the
 * user would see and what is on disk. Each test calls build first, as the tab, store and library
 * come from the fixture. Custom sounds are files, so deleting, renaming or importing one is
 * followed by settleLibrary before anything is checked, while hiding a built-in shows at once. The
 * helpers of the fixture class turn the current row, the selection and the focus into plain names,
 * so the expectations read as text.
 */
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../FocusWalk.h"
#include "SoundsTabFixture.h"
#include "sounds/SoundLibrary.h"
#include "sounds/SoundUndo.h"
#include "ui/sheets/RenameSheet.h"
#include "ui/tabs/UndoBar.h"

namespace bellwick::test {
namespace {

// Reads in binary so that line ends and NUL bytes compare unchanged. A file that can't be opened
// gives an empty string, so a missing file fails the comparison with real bytes instead of
// throwing.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What the sounds tab does after the user acts: undo, keyboard, selection, preview state.
class SoundsTabFlowTest : public SoundsTabTest {
  protected:
    // A null sound becomes an empty name, so a test that has lost its current sound fails on the
    // comparison instead of crashing.
    QString current() {
        const auto* sound = tab().model().sound(tab().list().currentIndex().row());
        return sound ? sound->name : QString();
    }
    // Qt gives the selected indexes in no set order, so the names are sorted. Expected lists must
    // be written in sorted order, not in the order of selection.
    QStringList selected() {
        QStringList out;
        for (const auto& index : tab().list().selectionModel()->selectedIndexes())
            out << index.data().toString();
        out.sort();
        return out;
    }
    QString focusName() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->accessibleName() : QString();
    }
    // Keys go to whichever widget has the focus at that moment, so a run of presses can walk from
    // the list onto a button and act there. Something must have the focus before the first press.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
    }
    UndoBar& bar() { return tab().undoBar(); }
};

TEST_F(SoundsTabFlowTest, DeletingACustomSoundCanBeUndoneAndTheFileComesBackByteForByte) {
    build();
    // The length is passed because a plain C string would end at the NUL, leaving just ID3. The
    // NUL, the 0xff and the CR LF would each show up a copy made as text or cut short.
    const std::string bytes("ID3\0\x04\xff\r\n tail", 12);
    fs::create_directories(customDir());
    std::ofstream(customDir() / "Mine.mp3", std::ios::binary) << bytes;
    addCustom({"Other.mp3"});
    const std::string mine = (customDir() / "Mine.mp3").string();
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = {mine};
    EXPECT_FALSE(bar().isVisible());

    row("Mine").deleteButton().click();
    settleLibrary();
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(store->usbPlugSoundPaths.get().empty());
    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().text().text(), QString("Removed \u201CMine\u201D \u00B7"));
    EXPECT_EQ(bar().undoButton().text(), "Undo");
    EXPECT_EQ(current(), "Other") << "the next row takes the deleted one's place";

    bar().undoButton().click();
    settleLibrary();
    EXPECT_EQ(contents(mine), bytes);
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{mine});
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(current(), "Mine");
    EXPECT_EQ(tab().counts().text(), QString("2 custom \u00B7 7 built-in"));
}

TEST_F(SoundsTabFlowTest, TheUndoBarGoesAfterTenSecondsAndTheRemovalStays) {
    build();
    row("Thud").deleteButton().click();
    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().text().text(), QString("Removed \u201CThud \u2014 Meme\u201D \u00B7"));
    // The clock stops one millisecond short of offerTime and then moves that last millisecond, so
    // the bar has to close exactly at offerTime, neither sooner nor later.
    queue.advance(SoundUndo::offerTime - std::chrono::milliseconds(1));
    EXPECT_TRUE(bar().isVisible());
    queue.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(bar().isVisible());
    EXPECT_TRUE(services().library.isRemoved("Meme", temp / "share/Sounds/Meme/Thud.m4a"));

    // Ctrl+Z takes back the latest while its bar shows, and the close button ends it.
    row("Bruh").deleteButton().click();
    // Calling click() on a button does not move the focus, so the list is given it here for press
    // to have a widget to send the shortcut to.
    tab().list().setFocus();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(services().library.isRemoved("Meme", temp / "share/Sounds/Meme/Bruh.mp3"));
    row("Bruh").deleteButton().click();
    bar().closeButton().click();
    EXPECT_FALSE(bar().isVisible());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(services().library.isRemoved("Meme", temp / "share/Sounds/Meme/Bruh.mp3"));
}

TEST_F(SoundsTabFlowTest, RestoreHiddenBuiltInsShowsOnlyWhileSomeAreHidden) {
    build();
    EXPECT_FALSE(tab().restoreButton().isVisible());
    row("Thud").deleteButton().click();
    row("Bruh").deleteButton().click();
    bar().closeButton().click();
    EXPECT_TRUE(tab().restoreButton().isVisible());
    EXPECT_EQ(tab().restoreButton().text(), "Restore hidden built-ins");
    EXPECT_EQ(tab().counts().text(), QString("0 custom \u00B7 5 built-in"));
    tab().restoreButton().click();
    QApplication::processEvents();
    EXPECT_FALSE(tab().restoreButton().isVisible());
    EXPECT_EQ(tab().counts().text(), QString("0 custom \u00B7 7 built-in"));
    EXPECT_TRUE(rows().contains("Thud"));
}

TEST_F(SoundsTabFlowTest, HomeEndAndControlEndLandOnSoundsNotHeadings) {
    build();
    addCustom({"Zed.mp3", "Alpha.mp3"});
    auto& list = tab().list();
    list.setFocus();
    // Row 0 is the Meme heading, so row 1 is Bruh, the first sound.
    list.setCurrentIndex(tab().model().index(1));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* lands;
    } cases[] = {
        {Qt::Key_End, Qt::NoModifier, "Zed"},      {Qt::Key_Home, Qt::NoModifier, "Bruh"},
        {Qt::Key_End, Qt::ControlModifier, "Zed"}, {Qt::Key_Home, Qt::ControlModifier, "Bruh"},
        {Qt::Key_Up, Qt::NoModifier, "Bruh"},  // the heading above is no stop
        {Qt::Key_PageDown, Qt::NoModifier, "Zed"}, {Qt::Key_PageUp, Qt::NoModifier, "Bruh"},
    };
    // The cases share one list and run in order, each starting where the last ended. Up begins on
    // Bruh, where Ctrl+Home left it, and so meets the heading; placed after an End it would start
    // on Zed and land on Alpha.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lands);
        QTest::keyClick(&list, c.key, c.modifiers);
        EXPECT_EQ(current(), c.lands);
        ASSERT_TRUE(list.currentRow());
        EXPECT_EQ(list.currentRow()->name(), c.lands) << "scrolled into view";
    }
}

// Tab goes from the list to the current row's own buttons, each named with its sound; on a
// button the arrows move through the rows and stay on the same button.
TEST_F(SoundsTabFlowTest, TheCurrentRowsButtonsAreTabStopsNamedWithTheirSound) {
    build();
    addCustom({"Mine.mp3"});
    auto& list = tab().list();
    // The focus widget is that of the active window, so without this focusName could come back
    // empty.
    tab().activateWindow();
    list.setFocus();
    list.setCurrentIndex(tab().model().index(tab().model().rowOf(customDir() / "Mine.mp3")));
    QApplication::processEvents();
    const auto walk = tabWalk(tab(), &tab().searchBar().field());
    EXPECT_EQ(spokenNames(walk),
              "Search sounds, Sounds, Preview Mine, Rename Mine, Delete Mine, Add Sound");
    EXPECT_EQ(outOfScreenOrder(tab(), walk).join(", ").toStdString(), "");

    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "Preview Mine");
    press(Qt::Key_Up);
    EXPECT_EQ(current(), "USB In 1");
    EXPECT_EQ(focusName(), "Preview USB In 1") << "the same button, one row up";
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "Remove USB In 1") << "built-ins have no rename";
    press(Qt::Key_Home);
    EXPECT_EQ(focusName(), "Remove Bruh");

    // Every sound's buttons, reached row by row.
    list.setFocus();
    press(Qt::Key_Home);
    QStringList reached;
    // rowCount counts headings too, so it is just an upper bound; the loop ends when Down no
    // longer changes the current name. That works because no two neighbouring sounds here share a
    // name, the two USB In 1 being in different categories.
    for (int i = 0; i < tab().model().rowCount(); ++i) {
        SoundRow* r = list.currentRow();
        ASSERT_TRUE(r);
        for (QToolButton* b : r->buttons())
            if (b->isVisibleTo(&tab())) {
                EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << b->accessibleName().toStdString();
                EXPECT_TRUE(b->accessibleName().endsWith(r->name()));
                reached << b->accessibleName();
            }
        const QString before = current();
        press(Qt::Key_Down);
        if (current() == before) break;
    }
    // Seven built-ins give Preview and Remove, 14 in all, and Mine gives Preview, Rename and
    // Delete, which makes 17.
    EXPECT_EQ(reached.size(), 7 * 2 + 3) << reached.join(", ").toStdString();
}

// As a screen reader reads the list: a child per row; a sound row on screen holds its buttons.
TEST_F(SoundsTabFlowTest, TheListsAccessibleRowsHoldTheirButtons) {
    build();
    addCustom({"Mine.mp3"});
    auto& list = tab().list();
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&list);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->role(), QAccessible::List);
    EXPECT_EQ(a11y->text(QAccessible::Name), "Sounds");
    ASSERT_EQ(a11y->childCount(), tab().model().rowCount());
    QAccessibleInterface* heading = a11y->child(0);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), "Meme");
    EXPECT_EQ(a11y->indexOfChild(heading), 0);
    EXPECT_EQ(a11y->child(0), heading) << "the same item each time";

    const int mine = tab().model().rowOf(customDir() / "Mine.mp3");
    // From here row is the accessible item and hides the fixture's row() helper of the same name.
    QAccessibleInterface* row = a11y->child(mine);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), "Mine, MP3");
    EXPECT_EQ(row->parent(), a11y);
    EXPECT_EQ(a11y->indexOfChild(row), mine);
    QStringList buttons;
    for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->role() == QAccessible::Button && !row->child(i)->state().invisible)
            buttons << row->child(i)->text(QAccessible::Name);
    EXPECT_EQ(buttons, (QStringList{"Preview Mine", "Rename Mine", "Delete Mine"}));

    list.setFocus();
    list.setCurrentIndex(tab().model().index(mine));
    EXPECT_EQ(a11y->focusChild(), row);
    EXPECT_TRUE(row->state().focused);
    EXPECT_TRUE(row->state().selected);
}

TEST_F(SoundsTabFlowTest, DeletingFromTheKeyboardKeepsACurrentRowAndTheFocus) {
    build();
    auto& list = tab().list();
    tab().activateWindow();
    list.setFocus();
    list.setCurrentIndex(
        tab().model().index(tab().model().rowOf(temp / "share/Sounds/Meme/Thud.m4a")));
    // The next row is the Thick Australian heading, so the current row has to pass over it to
    // reach CPU 1.
    press(Qt::Key_Delete);
    EXPECT_EQ(current(), "CPU 1") << "the row after it";
    EXPECT_TRUE(list.hasFocus());
    EXPECT_EQ(selected(), QStringList{"CPU 1"});
    // Custom holds just its note here, so End lands on the last Valley Girl sound, USB In 1, and
    // deleting that leaves Charger Off 1 as the nearest sound before it.
    press(Qt::Key_End);
    press(Qt::Key_Delete);
    EXPECT_EQ(current(), "Charger Off 1") << "the last went: the one before it";
}

TEST_F(SoundsTabFlowTest, ImportedSoundsAreSelectedAndInView) {
    build();
    fs::create_directories(customDir());
    // Forty names, sound 10 to sound 49, fill more than the visible part and sort before the zz
    // names, so the imported rows are in view only if the tab scrolls to them.
    for (int i = 0; i < 40; ++i)
        std::ofstream(customDir() / ("sound " + std::to_string(10 + i) + ".mp3")) << "ID3";
    addCustom({});
    defaults->set("customSoundDisclaimerAcknowledged", true);
    // zz two is chosen first although zz one sorts first, which tells the first chosen apart from
    // the first shown.
    ui->chosenFiles = {temp.write("in/zz two.mp3", "2"), temp.write("in/zz one.mp3", "1")};
    tab().addSoundButton().click();
    // The condition also runs Qt's pending events, so results that reach the tab through the event
    // loop can arrive while the queue runs.
    ASSERT_TRUE(queue.runUntil([&] {
        QApplication::processEvents();
        return !tab().isImporting();
    }));
    settleLibrary();
    EXPECT_EQ(selected(), (QStringList{"zz one", "zz two"}));
    EXPECT_EQ(current(), "zz two") << "the first chosen";
    EXPECT_TRUE(tab().list().rowFor("zz one"));
    EXPECT_TRUE(tab().list().rowFor("zz two"));
}

TEST_F(SoundsTabFlowTest, ARenameUnderASearchKeepsTheRowInSightWithItsNewName) {
    build();
    addCustom({"clip.mp3", "clap.mp3"});
    type("clip");
    row("clip").renameButton().click();
    QApplication::processEvents();
    ASSERT_TRUE(tab().renameSheet());
    tab().renameSheet()->field().setText("Airhorn");
    tab().renameSheet()->renameButton().click();
    settleLibrary();
    EXPECT_EQ(rows(), (QStringList{"# Custom", "Airhorn"})) << "shown as renamed";
    EXPECT_EQ(current(), "Airhorn");
    // Airhorn stays listed under "clip" only until the search text changes; "cl" is then matched
    // against the new names and finds just clap.
    type("cl");
    EXPECT_EQ(rows(), (QStringList{"# Custom", "clap"})) << "a new search shows what it matches";
}

TEST_F(SoundsTabFlowTest, APreviewingRowShowsAStopButtonThatStopsIt) {
    build();
    auto& thud = row("Thud");
    thud.previewButton().click();
    ASSERT_EQ(ui->audio.plays.size(), 1u);
    EXPECT_EQ(row("Thud").previewButton().accessibleName(), "Stop Thud");
    EXPECT_EQ(row("Bruh").previewButton().accessibleName(), "Preview Bruh");
    row("Thud").previewButton().click();
    EXPECT_TRUE(ui->audio.last()->stopped);
    EXPECT_EQ(ui->audio.plays.size(), 1u) << "stopped, not played again";
    EXPECT_EQ(row("Thud").previewButton().accessibleName(), "Preview Thud");

    row("Bruh").previewButton().click();
    ui->audio.finish(ui->audio.last());
    EXPECT_EQ(row("Bruh").previewButton().accessibleName(), "Preview Bruh") << "at its end";
}

}  // namespace
}  // namespace bellwick::test

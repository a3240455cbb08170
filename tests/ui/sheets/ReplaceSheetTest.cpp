/*
 * Checks the sheet that asks what to do when the name of an imported file is taken, by building it
 * from a made-up clash and reading labels, buttons and tab order back from its widgets. The count
 * passed beside the entry decides on the box that applies one answer to all: 1 leaves it out, 2 or
 * 3 bring it in. No answer is clicked here; the tests cover what the sheet says and how it fits
 * its text.
 */
#include "ui/sheets/ReplaceSheet.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "../FocusWalk.h"
#include "../Screenshots.h"
#include "SheetFonts.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

// The sheet shows only the last part of the source path, and the kept name as it is given.
ImportPlan::Entry clash() {
    ImportPlan::Entry entry;
    entry.source = "/home/u/Downloads/beep.wav";
    entry.clashes = true;
    entry.keptAs = "beep 2.wav";
    return entry;
}

TEST(ReplaceSheetTest, AsksAboutTheNameAndSaysWhatEachAnswerDoes) {
    ensureWidgetApplication();
    ReplaceSheet sheet(clash(), 1, nullptr);
    EXPECT_EQ(sheet.windowTitle(), QString("Replace \u201Cbeep.wav\u201D?"));
    QStringList texts;
    for (auto* label : sheet.findChildren<QLabel*>()) texts << label->text();
    EXPECT_EQ(texts,
              (QStringList{"Replace \u201Cbeep.wav\u201D?",
                           "A custom sound named \u201Cbeep.wav\u201D already exists. Replace "
                           "puts the new file in its place, and the triggers that use it "
                           "play the new one. Keep Both adds the new file as \u201Cbeep "
                           "2.wav\u201D."}));
    // In the order a reader meets them, the safe answer the default.
    QStringList buttons;
    for (auto* button : sheet.findChildren<QPushButton*>()) {
        buttons << button->text();
        auto* a11y = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(a11y);
        EXPECT_EQ(a11y->text(QAccessible::Name), button->text());
    }
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Replace", "Keep Both"}));
    EXPECT_TRUE(sheet.keepBothButton().isDefault());
    // Null when there is a single clash, so the pointer has to be checked before use.
    EXPECT_EQ(sheet.applyToAll(), nullptr);

    ReplaceSheet several(clash(), 3, nullptr);
    several.show();
    // Tab reaches only visible widgets, so the sheet is shown and its events are run before the
    // walk.
    QApplication::processEvents();
    ASSERT_NE(several.applyToAll(), nullptr);
    EXPECT_EQ(tabWalk(several, several.applyToAll()),
              (std::vector<QWidget*>{several.applyToAll(), &several.cancelButton(),
                                     &several.replaceButton(), &several.keepBothButton()}))
        << "Tab goes along the row as it is shown";
    EXPECT_EQ(several.applyToAll()->text(), QString("Apply to all"));
    EXPECT_FALSE(several.applyToAll()->isChecked());
    // The count includes the clash being asked about: 3 in all leaves 2 others.
    EXPECT_EQ(several.applyToAll()->toolTip(),
              QString("Give the same answer for the 2 other files whose names are taken"));
}

TEST(ReplaceSheetTest, TheWholeTextShowsAtTheDefaultAndALargerFont) {
    atDefaultAndLargerFont<ReplaceSheet>(
        [] { return std::make_unique<ReplaceSheet>(clash(), 2, nullptr); },
        [](ReplaceSheet& sheet, double scale) {
            for (auto* button : sheet.findChildren<QPushButton*>())
                EXPECT_GE(button->width(), button->sizeHint().width()) << "x" << scale;
            // The box exists because the sheets here are made with a count of 2.
            EXPECT_TRUE(sheet.rect().contains(sheet.applyToAll()->geometry()));
        });
}

TEST(ReplaceSheetTest, ANameAsLongAsANameCanBeGivesWayInTheMiddle) {
    ensureWidgetApplication();
    auto entry = clash();
    // 120 + 131 letters and the 4 of ".wav" make 255, the usual limit for a file name on Linux.
    // Different letters at each end show which part was cut.
    entry.source = "/in/" + std::string(120, 'a') + std::string(131, 'z') + ".wav";
    entry.keptAs = std::string(120, 'a') + std::string(131, 'z') + " 2.wav";
    ReplaceSheet sheet(entry, 1, nullptr);
    EXPECT_LE(sheet.width(), 700);
    const QString shown = sheet.findChildren<QLabel*>().front()->text();
    // The first 24 characters stay, then comes the ellipsis. The end checked below is 19 letters
    // and ".wav", so the file type remains readable.
    EXPECT_TRUE(shown.startsWith(QString("Replace \u201C") + QString(24, 'a') + "\u2026"))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QString(19, 'z') + ".wav\u201D?")) << shown.toStdString();
    // The words around the name take 11 characters, so the title must have 11 + 255 = 266; a
    // shortened name would give fewer.
    EXPECT_EQ(sheet.windowTitle().size(), QString("Replace \u201C\u201D?").size() + 255)
        << "the title keeps the whole name";
}

TEST(ReplaceSheetTest, Screenshots) {
    ensureWidgetApplication();
    saveScreenshots("replace-sheet", [] {
        auto sheet = std::make_unique<ReplaceSheet>(clash(), 2, nullptr);
        // The returned unique_ptr owns the sheet, so deletion on close would free it a second
        // time.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->show();
        return sheet;
    });
}

}  // namespace
}  // namespace bellwick::test

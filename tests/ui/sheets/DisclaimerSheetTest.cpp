#include "ui/sheets/DisclaimerSheet.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

#include "SheetFonts.h"
#include "support/ui/WidgetApplication.h"

namespace bellwick::test {
namespace {

// Returns null if the sheet has no default button; callers assert on that before using it.
QPushButton* agreeButton(QWidget& sheet) {
    for (auto* b : sheet.findChildren<QPushButton*>())
        if (b->isDefault()) return b;
    return nullptr;
}

TEST(DisclaimerSheetTest, TheAgreeButtonReadsWithItsAmpersandAndTakesNoShortcut) {
    ensureWidgetApplication();
    DisclaimerSheet sheet([] {}, nullptr);
    auto* agree = agreeButton(sheet);
    ASSERT_TRUE(agree);
    // What a screen reader hears is Qt's reading of the shown text, marker rules included.
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(agree);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("I Understand & Agree"));
    // In button text a single ampersand marks a shortcut and a doubled one shows as itself, so an
    // empty mnemonic means the ampersand is not taken as a marker.
    EXPECT_TRUE(QKeySequence::mnemonic(agree->text()).isEmpty());
}

// Every line of the text inside the sheet, at the default font and at a large one.
TEST(DisclaimerSheetTest, TheWholeTextShowsAtTheDefaultAndALargerFont) {
    atDefaultAndLargerFont<DisclaimerSheet>(
        [] { return std::make_unique<DisclaimerSheet>([] {}, nullptr); },
        [](DisclaimerSheet& sheet, double scale) {
            auto* agree = agreeButton(sheet);
            ASSERT_TRUE(agree);
            EXPECT_GE(agree->width(), agree->sizeHint().width()) << "x" << scale;
            // Room between the text and the border, on both sides: a character's width at least.
            const QFontMetrics metrics(agree->font());
            EXPECT_GE(
                agree->width() - metrics.horizontalAdvance(QStringLiteral("I Understand & Agree")),
                2 * metrics.averageCharWidth() + 8)
                << "x" << scale;
            EXPECT_GE(agree->y(), sheet.findChildren<QLabel*>().last()->geometry().bottom());
        });
}

}  // namespace
}  // namespace bellwick::test

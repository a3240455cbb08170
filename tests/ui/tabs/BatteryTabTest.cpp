/*
 * Drives the battery settings tab through its real widgets and checks the records in the store,
 * the rows on screen and the saved file against each other. A test calls build() first, since that
 * sets up the store and services, then usually fills the store and touches the tab through tab(),
 * which creates it on first use. From there changes run both ways: a store assignment must rebuild
 * or update rows, and a click or key press must rewrite the records. The order of records is the
 * order of rows throughout, so the same index names a record and its row.
 */
#include "ui/tabs/BatteryTab.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "FocusWalk.h"
#include "UiFixture.h"
#include "WidgetActions.h"
#include "qt/Symbols.h"
#include "ui/controls/PercentageStepper.h"
#include "ui/controls/SoundPicker.h"
#include "ui/controls/SoundSelectionBlock.h"
#include "ui/tabs/ThresholdRow.h"

namespace bellwick::test {
namespace {

// Sets just the percentage and the sound paths; the other fields keep the record's own defaults.
// The percentage is not checked here, so a test can also build duplicates.
BatteryThreshold at(std::int64_t percentage, PathList paths = {}) {
    BatteryThreshold t;
    t.percentage = percentage;
    t.customSoundPaths = std::move(paths);
    return t;
}

class BatteryTabTest : public UiFixture {
  protected:
    // Created on first call, so build() must have run, and whatever the store holds by then is
    // what the tab is constructed from. Later store changes reach the same tab as updates, which
    // lets a test choose which of the two it exercises.
    BatteryTab& tab() {
        if (!tab_) {
            tab_ = std::make_unique<BatteryTab>(services(), nullptr);
            tab_->resize(600, 800);
            tab_->show();
        }
        return *tab_;
    }
    // The tab goes first, while the store and services it was built on still exist, and the flush
    // then runs deletions its widgets had deferred before the fixture itself is taken apart.
    void TearDown() override {
        tab_.reset();
        flushDeletes();
    }
    // Reads the store, in record order. Its counterpart rowTexts() reads the widgets, so comparing
    // both shows whether the model and the screen agree.
    std::vector<std::int64_t> percentages() const {
        std::vector<std::int64_t> out;
        for (const auto& t : store->batteryThresholds.get()) out.push_back(t.percentage);
        return out;
    }
    // Not const because tab() may have to create the tab.
    std::vector<QString> rowTexts() {
        std::vector<QString> out;
        for (auto* row : tab().thresholdRows()) out.push_back(row->stepper().text());
        return out;
    }
    // Gives the full path as a string, the form in which records hold their sounds, inside the
    // test's temporary sound folder.
    std::string sound(const std::string& relative) const {
        return (temp / ("share/Sounds/" + relative)).string();
    }

    // Null until the first tab() call; owned here, with no Qt parent.
    std::unique_ptr<BatteryTab> tab_;
};

TEST_F(BatteryTabTest, AddThresholdTakesTheSmallestFreePercentage) {
    build();
    struct Case {
        std::vector<std::int64_t> before;
        std::int64_t added;
    };
    std::vector<std::int64_t> full;
    // 1 to 99 counts as every number: with these taken the answer below is 50, so 100 is not
    // offered as free.
    for (int p = 1; p <= 99; ++p) full.push_back(p);
    // The search starts at 1 and fills gaps: 1, 2, 20 gives 3, not 21, and a lone 20 gives 1. The
    // last case is out of order, so the result must not depend on the records being sorted.
    for (const Case& c : {Case{{1, 2, 20}, 3}, Case{{20}, 1}, Case{{5, 1, 2, 3, 4}, 6}}) {
        std::vector<BatteryThreshold> records;
        for (auto p : c.before) records.push_back(at(p));
        store->batteryThresholds = records;
        // The first pass creates the tab here, after the store was filled; the later passes
        // replace the records under a living tab, so the row count also proves that old rows are
        // dropped.
        tab().addThresholdButton().click();
        ASSERT_EQ(store->batteryThresholds.get().size(), c.before.size() + 1);
        const auto& added = store->batteryThresholds.get().back();
        EXPECT_EQ(added.percentage, c.added);
        EXPECT_TRUE(added.enabled);
        EXPECT_TRUE(added.customSoundPaths.empty());
        EXPECT_EQ(added.customSoundMode, SoundSelectionMode::single);
        EXPECT_EQ(tab().thresholdRows().size(), c.before.size() + 1);
        EXPECT_EQ(tab().thresholdRows().back()->stepper().text(), QString::number(c.added) + "%");
    }
    // Every number taken: 50 (the button is hidden then, but the rule holds).
    std::vector<BatteryThreshold> all;
    all.reserve(full.size());
    for (auto p : full) all.push_back(at(p));
    EXPECT_EQ(BatteryTab::freePercentage(all), 50);
}

TEST_F(BatteryTabTest, TheButtonShowsUpToNineRecordsAndALoneRecordCannotBeDeleted) {
    build();
    std::vector<BatteryThreshold> ten;
    ten.reserve(10);
    // Ten records, 5 to 50 in steps of 5, which is one more than the number at which the button
    // still shows.
    for (std::int64_t p = 1; p <= 10; ++p) ten.push_back(at(p * 5));
    store->batteryThresholds = ten;
    EXPECT_TRUE(tab().addThresholdButton().isHidden());
    // Index 3 is the record with 20, so a middle row goes and the order of the remaining nine is
    // checked too.
    tab().thresholdRows()[3]->deleteButton().click();
    flushDeletes();
    EXPECT_EQ(percentages(), (std::vector<std::int64_t>{5, 10, 15, 25, 30, 35, 40, 45, 50}));
    EXPECT_FALSE(tab().addThresholdButton().isHidden());
    EXPECT_EQ(rowTexts().size(), 9u);

    store->batteryThresholds = {at(20), at(30)};
    // With two records either may go. Deleting 20 leaves 30 alone, and the surviving row must then
    // turn its own delete button off.
    EXPECT_TRUE(tab().thresholdRows()[0]->deleteButton().isEnabled());
    tab().thresholdRows()[0]->deleteButton().click();
    flushDeletes();
    ASSERT_EQ(tab().thresholdRows().size(), 1u);
    EXPECT_FALSE(tab().thresholdRows()[0]->deleteButton().isEnabled());
    EXPECT_EQ(tab().thresholdRows()[0]->deleteButton().accessibleName(), "Delete");
    EXPECT_EQ(percentages(), (std::vector<std::int64_t>{30}));
}

TEST_F(BatteryTabTest, SteppingKeepsTheRowAndItsSoundsAndRetitlesTheBlock) {
    build();
    const auto chosen = sound("Meme/Bruh.mp3");
    // Both records read 20%, so a row cannot be found by its percentage; only position or identity
    // tells the two apart. The first has a chosen sound to follow through the changes.
    store->batteryThresholds = {at(20, {chosen}), at(20)};
    auto& tabRef = tab();
    ASSERT_EQ(tabRef.thresholdRows().size(), 2u);  // one percentage, two rows
    // The addresses are kept to compare after the step. A tab that rebuilt its rows on each change
    // would show different objects, and a user would lose focus in the middle of stepping.
    ThresholdRow* row = tabRef.thresholdRows()[0];
    SoundSelectionBlock* block = &row->block();
    EXPECT_EQ(block->modeLabel().text(), "20% threshold sounds");

    row->stepper().stepBy(1);
    flushDeletes();
    EXPECT_EQ(tabRef.thresholdRows()[0], row);
    EXPECT_EQ(&row->block(), block);
    // Just the first of the two equal records moves, 20 to 21.
    EXPECT_EQ(percentages(), (std::vector<std::int64_t>{21, 20}));
    EXPECT_EQ(row->stepper().text(), "21%");
    EXPECT_EQ(block->modeLabel().text(), "21% threshold sounds");
    EXPECT_EQ(block->modePicker().accessibleName(), "21% threshold sounds");
    ASSERT_NE(block->soundPicker(), nullptr);
    // The entry for the default sound carries the percentage in its name, so it has to be renamed
    // with the step, while the chosen sound below stays selected.
    EXPECT_EQ(block->soundPicker()->popup().itemText(0), "battery_21 (default)");
    // The text is made of file name and folder: Meme/Bruh.mp3 reads as Bruh, a dash, then Meme.
    EXPECT_EQ(block->soundPicker()->popup().currentText(), QString("Bruh \u2014 Meme"));
    EXPECT_EQ(store->batteryThresholds.get()[0].customSoundPaths, PathList{chosen});

    // Off hides the block and keeps the sounds; on shows them again.
    row->toggle().click();
    EXPECT_FALSE(store->batteryThresholds.get()[0].enabled);
    EXPECT_TRUE(row->block().isHidden());
    EXPECT_EQ(store->batteryThresholds.get()[0].customSoundPaths, PathList{chosen});
    row->toggle().click();
    EXPECT_FALSE(row->block().isHidden());
    EXPECT_EQ(row->block().soundPicker()->popup().currentText(), QString("Bruh \u2014 Meme"));

    // Choosing in one row leaves the other alone.
    choose(tabRef.thresholdRows()[1]->block().soundPicker()->popup(), QString("Thud \u2014 Meme"));
    EXPECT_EQ(store->batteryThresholds.get()[0].customSoundPaths, PathList{chosen});
    EXPECT_EQ(store->batteryThresholds.get()[1].customSoundPaths, PathList{sound("Meme/Thud.m4a")});
}

TEST_F(BatteryTabTest, AddedAndRemovedThresholdsReachTheFileASecondLater) {
    build();
    store->batteryThresholds = {at(20)};
    // Gets the single record onto disk first, so that the file has a known content to differ from
    // after the click.
    letSave();
    tab().addThresholdButton().click();
    // Parses the file afresh on each call. Saved records are a plain JSON array under their key.
    const auto json = [this] {
        std::vector<std::int64_t> out;
        const auto file = nlohmann::json::parse(storedText());
        for (const auto& r : file["batteryThresholds"])
            out.push_back(r["percentage"].get<std::int64_t>());
        return out;
    };
    // The click has changed the store but not the file. After 0.9 seconds the file must still be
    // old, and just the wait in letSave() brings the new record, 1, behind the 20.
    EXPECT_EQ(json(), (std::vector<std::int64_t>{20}));
    queue.advanceSeconds(0.9);
    EXPECT_EQ(json(), (std::vector<std::int64_t>{20}));
    letSave();
    EXPECT_EQ(json(), (std::vector<std::int64_t>{20, 1}));
    tab().thresholdRows()[0]->deleteButton().click();
    letSave();
    EXPECT_EQ(json(), (std::vector<std::int64_t>{1}));
}

TEST_F(BatteryTabTest, PercentagesOutsideTheRangeFromAHandEditedFileShowAsTheyAre) {
    // The first record leaves out its sounds and mode, and the second names a sound file that does
    // not exist; both must load all the same.
    const std::string records =
        R"([{"id":"6F0C1A2B-3C4D-4E5F-8A9B-0C1D2E3F4A5B","percentage":150,"enabled":true},)"
        R"({"id":"7F0C1A2B-3C4D-4E5F-8A9B-0C1D2E3F4A5B","percentage":0,"enabled":true,)"
        R"("customSoundPaths":["/gone/x.mp3"],"customSoundMode":"single"}])";
    // Must be written before build(), so the settings are there when the store loads. Here the
    // array is wrapped as base64 text under a "$data" key, a second form the store has to read
    // besides the plain array it writes.
    temp.write(
        "home/.config/bellwick/defaults.json",
        nlohmann::json{{"batteryThresholds",
                        {{"$data", QByteArray::fromStdString(records).toBase64().toStdString()}}}}
            .dump());
    build();
    // Lets any save caused by loading finish, so that a pending save found below could come just
    // from building and showing the tab.
    letSave();
    const auto before = store->batteryThresholds.get();
    ASSERT_EQ(percentages(), (std::vector<std::int64_t>{150, 0}));
    auto& t = tab();
    QApplication::processEvents();
    EXPECT_FALSE(store->hasPendingSave());
    EXPECT_EQ(store->batteryThresholds.get(), before);
    EXPECT_EQ(rowTexts(), (std::vector<QString>{"150%", "0%"}));
    EXPECT_EQ(t.thresholdRows()[0]->block().modeLabel().text(), "150% threshold sounds");
    EXPECT_EQ(t.thresholdRows()[1]->block().soundPicker()->popup().itemText(0),
              "battery_0 (default)");
    // The stepper starts from the nearest end the moment the user acts.
    t.thresholdRows()[0]->stepper().stepBy(-1);
    // 150 is first brought to the upper end, 99, and the step down makes it 98. The untouched
    // record keeps its 0.
    EXPECT_EQ(percentages(), (std::vector<std::int64_t>{98, 0}));
}

// A row as a keyboard and a screen reader meet it: its three controls in line order, each named
// for what it does and described by its threshold (which follows a step), the stepper showing
// its number; the delete button is Bellwick's trash drawing in the palette's button-text
// colour, an outline, not a theme's full-colour icon filled with one colour.
TEST_F(BatteryTabTest, ARowsControlsAreNamedByWhatTheyDoAndDescribedByTheirThreshold) {
    build();
    store->batteryThresholds = {at(20), at(35)};
    auto& t = tab();
    QApplication::processEvents();
    ThresholdRow* row = t.thresholdRows()[0];
    struct Control {
        QWidget* widget;
        const char* name;
    };
    const Control controls[] = {{&row->toggle(), "Enabled"},
                                {&row->stepper(), "Percentage"},
                                {&row->deleteButton(), "Delete"}};
    // One string serves both checks: the whole of "20% threshold" is the description, and the part
    // before the first space, "20%", is the stepper's text.
    auto check = [&](const QString& threshold) {
        for (const Control& c : controls) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.widget->accessibleName(), c.name);
            EXPECT_EQ(c.widget->accessibleDescription(), threshold);
            EXPECT_TRUE(c.widget->focusPolicy() & Qt::TabFocus);
        }
        EXPECT_EQ(row->stepper().text(), threshold.section(' ', 0, 0));
    };
    check("20% threshold");
    EXPECT_EQ(t.thresholdRows()[1]->deleteButton().accessibleDescription(), "35% threshold");

    // Tab walks the line; the up arrow steps.
    QApplication::setActiveWindow(t.window());
    row->toggle().setFocus();
    for (QWidget* next :
         {static_cast<QWidget*>(&row->stepper()), static_cast<QWidget*>(&row->deleteButton())}) {
        // Each Tab goes to whichever widget has the focus now, so a wrong stop shows up at once
        // and the walk continues from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << spokenName(next).toStdString();
    }
    row->stepper().setFocus();
    QTest::keyClick(&row->stepper(), Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(percentages(), (std::vector<std::int64_t>{21, 35}));
    check("21% threshold");

    const QToolButton& trash = row->deleteButton();
    const QSize size = trash.iconSize();
    // Both images are brought to the same pixel format, so the comparison is about the drawing and
    // not about how it is stored.
    const QImage drawn = trash.icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage own = symbolIcon("trash", QPalette::ButtonText)
                           .pixmap(size)
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(drawn, own) << "Bellwick's own trash drawing";
    const QRgb ink = QApplication::palette().color(QPalette::ButtonText).rgb();
    int covered = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb p = drawn.pixel(x, y);
            covered += qAlpha(p) >= 128;
            // Just fully opaque pixels are compared by colour; at soft edges the colour can be
            // rounded when alpha is multiplied in and out again.
            if (qAlpha(p) == 255) {
                EXPECT_EQ(p & 0xffffff, ink & 0xffffff) << x << "," << y;
            }
        }
    // The two bounds belong together: an empty image would pass the colour check without testing a
    // pixel, and a filled shape would pass it too.
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, drawn.width() * drawn.height() / 2) << "an outline, not a filled disc";
}

// "Add Threshold" pressed from the keyboard at the foot of a scrolled page: the new row comes in
// above the button and pushes it down; the page follows, so the focused button and the new
// row's first controls stay in sight.
TEST_F(BatteryTabTest, AThresholdAddedFromTheKeyboardStaysInSightWithTheButton) {
    build();
    store->batteryThresholds = {at(20)};
    auto& t = tab();
    // Shorter than the usual 800, so there is something to scroll.
    t.resize(600, 500);
    QApplication::processEvents();
    QApplication::setActiveWindow(&t);
    t.verticalScrollBar()->setValue(t.verticalScrollBar()->maximum());
    QPushButton& add = t.addThresholdButton();
    add.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        QTest::keyClick(&add, Qt::Key_Space);
        QApplication::processEvents();
        // One row at the start plus one per press: press 0 leaves two.
        ASSERT_EQ(t.thresholdRows().size(), std::size_t(press) + 2);
        const QRect viewport = t.viewport()->rect();
        // Maps the widget's corner into viewport coordinates and asks for the whole rectangle, so
        // a partly cut widget counts as out of sight.
        auto inSight = [&](QWidget& w) {
            return viewport.contains(QRect(w.mapTo(t.viewport(), QPoint()), w.size()));
        };
        EXPECT_EQ(QApplication::focusWidget(), &add);
        EXPECT_TRUE(inSight(add));
        ThresholdRow* added = t.thresholdRows().back();
        EXPECT_TRUE(inSight(added->toggle()));
        EXPECT_TRUE(inSight(added->stepper()));
    }
}

TEST_F(BatteryTabTest, GroupSwitchOffAndOnShowsTheSameSections) {
    build();
    // Turned off so the end of the test can show that the group switch leaves the settings inside
    // it alone.
    store->fullyChargedSoundEnabled = false;
    store->batteryThresholds = {at(10), at(30)};
    auto& t = tab();
    // Asks whether each box would show given the tab itself is shown, so hidden ancestors count.
    // Untitled boxes are skipped, being no sections by name.
    auto sections = [&] {
        QStringList shown;
        for (auto* box : t.findChildren<QGroupBox*>())
            if (box->isVisibleTo(&t) && !box->title().isEmpty()) shown << box->title();
        return shown;
    };
    const QStringList all{"Charger Plugged In", "Charger Unplugged", "Fully Charged",
                          "Battery Thresholds"};
    EXPECT_EQ(sections(), all);
    EXPECT_EQ(t.groupSwitch().text(), "Enable Battery Trigger");
    t.groupSwitch().click();
    EXPECT_FALSE(store->batteryEnabled.get());
    EXPECT_TRUE(sections().isEmpty());
    t.groupSwitch().click();
    EXPECT_EQ(sections(), all);
    EXPECT_EQ(rowTexts(), (std::vector<QString>{"10%", "30%"}));
    EXPECT_FALSE(store->fullyChargedSoundEnabled.get());
}

}  // namespace
}  // namespace bellwick::test

/*
 * Runs the trigger tabs as real widgets against a settings store, checking both directions: what a
 * control writes to the store, and what a store value shows on the page. A test first calls
 * build(), then open() for a tab; settings may be changed before or after the tab exists, and some
 * tests do so to see it follow live. The fixture holds one tab at a time, so a reference into an
 * earlier tab ends with the next open(). Where a change takes effect later, a test must run the
 * event loop, flush deletions, advance the queue or let the store save before it looks.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QWheelEvent>
#include <map>
#include <set>

#include "FocusWalk.h"
#include "UiFixture.h"
#include "WidgetActions.h"
#include "ui/controls/DisclosureButton.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/MultiSoundPicker.h"
#include "ui/controls/SliderRow.h"
#include "ui/controls/SoundPicker.h"
#include "ui/controls/SoundSelectionBlock.h"
#include "ui/page/LabelColumn.h"
#include "ui/page/WheelRule.h"
#include "ui/tabs/AgentsTab.h"
#include "ui/tabs/BatteryTab.h"
#include "ui/tabs/CPUTab.h"
#include "ui/tabs/USBTab.h"
#include "ui/tabs/WiFiTab.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

class TriggerTabsTest : public UiFixture {
  protected:
    // The new tab is built and shown before the assignment to tab_ destroys the previous one, so
    // the two overlap briefly. The returned reference is owned by tab_ and dies at the next open()
    // or in TearDown().
    template <typename Tab>
    Tab& open() {
        auto tab = std::make_unique<Tab>(services(), nullptr);
        auto& ref = *tab;
        tab->resize(600, 900);
        tab->show();
        tab_ = std::move(tab);
        return ref;
    }
    void TearDown() override {
        // The tab goes first, while the services it was built with still exist in the base
        // fixture; flushDeletes() then deals with deletions still queued.
        tab_.reset();
        flushDeletes();
    }
    // Finds the row by the slider's accessible name and returns the first match. A missing label
    // throws with the label in the message, so callers need no null check.
    SliderRow& slider(QWidget& tab, const QString& label) {
        for (auto* row : tab.findChildren<SliderRow*>())
            if (row->slider().accessibleName() == label) return *row;
        throw std::runtime_error("no slider " + label.toStdString());
    }
    // What a screen reader meets pressing Tab from the first control: visible, focusable.
    static QStringList focusChain(QWidget& tab, QWidget* first, int steps) {
        // Counts accepted controls, not widgets visited: a skipped widget leaves i as it was. The
        // first widget is itself a candidate. Qt's focus chain is a ring, so asking for more steps
        // than there are matching controls makes names come round again.
        QStringList names;
        QWidget* w = first;
        for (int i = 0; i < steps && w; w = w->nextInFocusChain()) {
            // TabFocus is one bit of the policy, so StrongFocus and WheelFocus pass too while
            // ClickFocus does not. Visibility is taken relative to the tab, so it does not depend
            // on the tab itself being shown.
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&tab)) continue;
            // A button with a text is named by it.
            auto* button = qobject_cast<QAbstractButton*>(w);
            // The class name is the last resort, so a control with no name still takes its place
            // in the list and spoils the comparison instead of going unseen.
            names << (!w->accessibleName().isEmpty() ? w->accessibleName()
                      : button                       ? button->text()
                                                     : QString(w->metaObject()->className()));
            ++i;
        }
        return names;
    }

    // Null until the first open(); typed as QWidget so that one member can hold whichever tab a
    // test asks for.
    std::unique_ptr<QWidget> tab_;
};

TEST_F(TriggerTabsTest, EveryTabHasItsSectionsAndSwitchesInOrder) {
    build();
    // The opener is a function because tabs cannot coexist in the fixture: it is called in the
    // loop, when the case's turn comes.
    struct Case {
        std::function<QWidget&()> open;
        QStringList texts;  // section titles and toggles, top to bottom
    };
    const std::vector<Case> cases{
        {[this]() -> QWidget& { return open<BatteryTab>(); },
         {"Enable Battery Trigger", "Charger Plugged In", "Enabled", "Charger Unplugged", "Enabled",
          "Fully Charged", "Enabled", "Battery Thresholds"}},
        {[this]() -> QWidget& { return open<CPUTab>(); },
         {"Enable CPU Trigger", "Thresholds", "Sound"}},
        {[this]() -> QWidget& { return open<WiFiTab>(); },
         {"Enable WiFi Trigger", "Connect", "Reconnect sound", "Disconnect", "Disconnect sound",
          "Latency Spike", "Latency spike sound"}},
        {[this]() -> QWidget& { return open<USBTab>(); },
         {"Enable USB Trigger", "USB Plugged In", "Enabled", "USB Unplugged", "Enabled"}},
    };
    for (const auto& c : cases) {
        QWidget& tab = c.open();
        QStringList texts;
        // Boxes and toggles in the order they appear.
        std::vector<std::pair<int, QString>> placed;
        // Boxes and toggles have different parents, so their own y values cannot be compared;
        // mapTo() brings them into the tab's coordinates. findChildren() also returns hidden
        // widgets.
        for (auto* box : tab.findChildren<QGroupBox*>())
            if (!box->title().isEmpty())
                placed.emplace_back(box->mapTo(&tab, QPoint(0, 0)).y(), box->title());
        for (auto* toggle : tab.findChildren<QCheckBox*>())
            if (!toggle->text().isEmpty())
                placed.emplace_back(toggle->mapTo(&tab, QPoint(0, 0)).y(), toggle->text());
        // Stable, so at an equal y a box title stays ahead of a toggle, as boxes were added first.
        std::stable_sort(placed.begin(), placed.end(),
                         [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [y, text] : placed) texts << text;
        EXPECT_EQ(texts, c.texts);
    }
    auto& cpu = open<CPUTab>();
    auto* block = cpu.findChild<SoundSelectionBlock*>();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->modeLabel().text(), "CPU sounds");
    // Changed while the tab is open: the block has to follow the store. The single picker is
    // fetched after this, since the mode decides which picker the block holds.
    store->cpuSoundMode = SoundSelectionMode::single;
    EXPECT_EQ(block->soundPicker()->popup().accessibleName(), "CPU struggling");
    EXPECT_EQ(block->soundPicker()->popup().itemText(0), "cpu_throttle (default)");
}

TEST_F(TriggerTabsTest, SlidersMoveInTheirStepsAndShowTheirUnits) {
    build();
    auto& cpu = open<CPUTab>();
    // position is the raw slider value, a step index and not a percentage or a number of seconds;
    // stored is what that index must come to in the setting.
    struct Case {
        const char* label;
        int positions;
        int position;
        Setting<double>* setting;
        double stored;
        const char* text;
    };
    for (const Case& c : {Case{"CPU usage above", 11, 7, &store->cpuThresholdPercent, 85, "85%"},
                          Case{"Sustained for", 12, 2, &store->cpuSustainedSeconds, 15, "15s"}}) {
        auto& row = slider(cpu, c.label);
        EXPECT_EQ(row.slider().maximum() - row.slider().minimum() + 1, c.positions);
        row.slider().setValue(c.position);
        EXPECT_EQ(c.setting->get(), c.stored);
        EXPECT_EQ(row.valueText().text(), c.text);
    }
    // A hand-edited value off the steps shows as it is, cut to a whole number, until moved.
    store->cpuThresholdPercent = 87.9;
    EXPECT_EQ(slider(cpu, "CPU usage above").valueText().text(), "87%");
    // Showing 87% must not write 87 back: the fraction stays in the store until the user moves the
    // slider.
    EXPECT_EQ(store->cpuThresholdPercent.get(), 87.9);

    // Opening this tab destroys the CPU tab, so cpu must not be used from here on.
    auto& wifi = open<WiFiTab>();
    auto& spike = slider(wifi, "Spike threshold");
    EXPECT_EQ(spike.slider().maximum(), 39);  // 50…2000 by 50
    // Index 4 is 50 + 4 × 50 = 250; index 39 would be 50 + 39 × 50 = 2000.
    spike.slider().setValue(4);
    EXPECT_EQ(store->wifiLatencyThresholdMs.get(), 250);
    EXPECT_EQ(spike.valueText().text(), "250ms");
    EXPECT_EQ(spike.valueText().width(), 55);
    auto& ping = slider(wifi, "Ping interval");
    ping.slider().setValue(ping.slider().maximum());
    EXPECT_EQ(store->wifiPingIntervalSeconds.get(), 60);
    EXPECT_EQ(ping.valueText().text(), "60s");
    // Saving is deferred, so the stored text is read after letSave().
    letSave();
    EXPECT_NE(storedText().find("\"wifiLatencyThresholdMs\": 250"), std::string::npos);
}

TEST_F(TriggerTabsTest, TheLatencySlidersStayWhileItsSoundIsOff) {
    build();
    auto& wifi = open<WiFiTab>();
    auto* toggle = buttonNamed<QCheckBox>(wifi, "Latency spike sound");
    ASSERT_NE(toggle, nullptr);
    // Goes through a click, as a user would, and relies on the setting starting switched on.
    toggle->click();
    EXPECT_FALSE(store->wifiLatencySoundEnabled.get());
    auto blocks = wifi.findChildren<SoundSelectionBlock*>();
    ASSERT_EQ(blocks.size(), 3);
    // Index 2 is the latency block, after connect and disconnect; the size check above guards the
    // index. isHidden() asks about the block's own hiding, not that of a parent.
    EXPECT_TRUE(blocks[2]->isHidden());
    EXPECT_TRUE(slider(wifi, "Spike threshold").isVisibleTo(&wifi));
    EXPECT_TRUE(slider(wifi, "Ping interval").isVisibleTo(&wifi));
    // The slider must still work, not just be visible, because it governs more than the sound that
    // was switched off.
    slider(wifi, "Ping interval").slider().setValue(1);
    EXPECT_EQ(store->wifiPingIntervalSeconds.get(), 10);
}

TEST_F(TriggerTabsTest, AGroupSwitchedOffAndOnShowsTheSameValues) {
    build();
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->usbPlugSoundPaths = {(temp / "share/Sounds/Meme/Thud.m4a").string()};
    // Switched off on its own, so the test can tell a section's own switch from the group switch
    // further down.
    store->usbUnplugSoundEnabled = false;
    auto& usb = open<USBTab>();
    auto* block = usb.findChild<SoundSelectionBlock*>();
    usb.groupSwitch().click();
    EXPECT_FALSE(store->usbEnabled.get());
    // Untitled boxes are left out, because the group switch has to stay in view to turn the group
    // on again.
    for (auto* box : usb.findChildren<QGroupBox*>())
        if (!box->title().isEmpty()) {
            EXPECT_FALSE(box->isVisibleTo(&usb)) << box->title().toStdString();
        }
    usb.groupSwitch().click();
    EXPECT_TRUE(block->isVisibleTo(&usb));
    // The title is built from the path: Meme/Thud.m4a gives the file name without its ending, a
    // dash, then the folder.
    EXPECT_EQ(block->soundPicker()->popup().currentText(), QString("Thud \u2014 Meme"));
    // Turning the group back on must not reveal a block whose own switch is still off.
    EXPECT_FALSE(usb.findChildren<SoundSelectionBlock*>()[1]->isVisibleTo(&usb));
    EXPECT_EQ(store->usbPlugSoundPaths.get(),
              PathList{(temp / "share/Sounds/Meme/Thud.m4a").string()});
}

TEST_F(TriggerTabsTest, TabOrderFollowsTheLayout) {
    build();
    store->usbPlugSoundMode = SoundSelectionMode::single;
    auto& usb = open<USBTab>();
    // A section title appears here because its fold button takes focus. The two sections differ on
    // purpose: a single picker gives Sound, Add, Preview, while the several-sound picker says
    // Sounds and adds Clear.
    EXPECT_EQ(focusChain(usb, &usb.groupSwitch(), 14),
              (QStringList{"Enable USB Trigger", "USB Plugged In", "Enabled", "Plug-in sounds",
                           "Sound", "Add", "Preview", "USB Unplugged", "Enabled", "Unplug sounds",
                           "Sounds", "Add", "Preview", "Clear"}));
    // A picker replaced by the mode keeps its place.
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    // Clears out the replaced picker before the walk. Nine steps reach just into the next section,
    // which shows that the new picker sits in the old one's place and not at the end of the chain.
    flushDeletes();
    EXPECT_EQ(focusChain(usb, &usb.groupSwitch(), 9),
              (QStringList{"Enable USB Trigger", "USB Plugged In", "Enabled", "Plug-in sounds",
                           "Sounds", "Add", "Preview", "Clear", "USB Unplugged"}));
}

// A screen reader hears "Enabled, check box" in every section: each control whose name repeats
// on a page is described by the section it belongs to, so no two read out the same.
TEST_F(TriggerTabsTest, ControlsThatRepeatSayWhichSectionTheyBelongTo) {
    build();
    // These settings fill the pages with repeating controls: both kinds of picker, two threshold
    // rows and two agents.
    store->usbPlugSoundMode = SoundSelectionMode::single;
    store->chargerPlugSoundMode = SoundSelectionMode::shuffle;
    BatteryThreshold low, mid;
    low.percentage = 10;
    mid.percentage = 20;
    store->batteryThresholds = {low, mid};
    store->claudeAgentEnabled = true;
    store->codexAgentEnabled = true;
    const std::vector<std::function<QWidget&()>> tabs{
        [this]() -> QWidget& { return open<BatteryTab>(); },
        [this]() -> QWidget& { return open<CPUTab>(); },
        [this]() -> QWidget& { return open<WiFiTab>(); },
        [this]() -> QWidget& { return open<USBTab>(); },
        [this]() -> QWidget& { return open<AgentsTab>(); },
    };
    // Counts repeated names, not controls: three "Enabled" boxes on one tab add one. The check
    // after the loop keeps the test from passing on pages where nothing repeats.
    int repeated = 0;
    for (const auto& openTab : tabs) {
        QWidget& tab = openTab();
        QApplication::processEvents();
        SCOPED_TRACE(tab.objectName().toStdString());
        // Made anew for each tab, so the same name on two different tabs is no clash.
        std::map<QString, QStringList> byName;
        for (QWidget* w : reachable(tab)) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            // Named as in focusChain(), except that a nameless control is skipped here instead of
            // standing in under its class name.
            const QString name = !w->accessibleName().isEmpty() ? w->accessibleName()
                                 : button                       ? button->text()
                                                                : QString();
            if (!name.isEmpty()) byName[name] << w->accessibleDescription();
        }
        for (const auto& [name, descriptions] : byName) {
            if (descriptions.size() < 2) continue;
            ++repeated;
            // A set drops duplicates, so the sizes match just when the descriptions differ: A, A,
            // B gives 2 against 3.
            EXPECT_EQ(QSet<QString>(descriptions.begin(), descriptions.end()).size(),
                      descriptions.size())
                << name.toStdString() << ": " << descriptions.join(" | ").toStdString();
            // Needed besides the set check, which a single empty description among distinct ones
            // would pass. An empty QString equals a null one, so this catches both.
            EXPECT_FALSE(descriptions.contains(QString())) << name.toStdString();
        }
    }
    EXPECT_GT(repeated, 10);
    auto& usb = open<USBTab>();
    QApplication::processEvents();
    auto blocks = usb.findChildren<SoundSelectionBlock*>();
    EXPECT_EQ(blocks[0]->soundPicker()->addButton().accessibleDescription(), "USB Plugged In");
    EXPECT_EQ(blocks[1]->multiSoundPicker()->list().accessibleDescription(), "USB Unplugged");
}

// Every section after the group switch folds to its title and back; folded, its controls are
// out of the keyboard's way and its settings are kept.
TEST_F(TriggerTabsTest, SectionsFoldToTheirTitleAndBack) {
    build();
    auto& battery = open<BatteryTab>();
    QApplication::processEvents();
    QStringList titles;
    FormSection* plugged = nullptr;
    for (auto* section : battery.findChildren<FormSection*>()) {
        if (section->box().title().isEmpty()) {
            EXPECT_FALSE(section->disclosure()) << "the group switch stays";
            continue;
        }
        ASSERT_TRUE(section->disclosure()) << section->box().title().toStdString();
        // Taken from the button's accessible name and not the box title, so the comparison below
        // also proves that the fold button is named after its section.
        titles << section->disclosure()->accessibleName();
        if (section->box().title() == "Charger Plugged In") plugged = section;
    }
    EXPECT_EQ(titles, (QStringList{"Charger Plugged In", "Charger Unplugged", "Fully Charged",
                                   "Battery Thresholds"}));
    ASSERT_TRUE(plugged);
    auto* a11y = QAccessible::queryAccessibleInterface(plugged->disclosure());
    ASSERT_TRUE(a11y);
    EXPECT_TRUE(a11y->state().expandable);
    EXPECT_TRUE(a11y->state().expanded);

    // The baseline for both directions: folding must lower this count, unfolding must bring back
    // exactly the same number.
    const auto before = reachable(battery).size();
    const QWidget* enabled = plugged->findChild<QCheckBox*>();
    ASSERT_TRUE(enabled);
    // Folds through the accessibility interface, as assistive technology would; the way back below
    // uses an ordinary click, so both routes are covered.
    a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_TRUE(plugged->isCollapsed());
    EXPECT_TRUE(a11y->state().collapsed);
    EXPECT_FALSE(enabled->isVisibleTo(&battery));
    EXPECT_TRUE(plugged->disclosure()->isVisibleTo(&battery)) << "the title stays";
    EXPECT_LT(reachable(battery).size(), before);
    // Counting reachable controls is not enough, as another control could have gone; this walk
    // checks that this very check box is no longer a Tab stop.
    const auto walk = tabWalk(battery, &battery.groupSwitch());
    EXPECT_EQ(std::count(walk.begin(), walk.end(), enabled), 0);
    EXPECT_TRUE(store->chargerPlugSoundEnabled.get()) << "folding changes no setting";

    plugged->disclosure()->click();
    QApplication::processEvents();
    EXPECT_FALSE(plugged->isCollapsed());
    EXPECT_TRUE(enabled->isVisibleTo(&battery));
    EXPECT_EQ(reachable(battery).size(), before);
}

// The wheel scrolls the page over a list or a pop-up, until the pointer has rested on it for a
// moment or the keyboard is in it (virtual time: the rest is the window's timer).
TEST_F(TriggerTabsTest, TheWheelScrollsThePageFirst) {
    // Thirty files make the list longer than its view. They are written before build(), so the
    // sound library can find them from the start.
    fs::create_directories(temp / "home/.local/share/Bellwick/CustomSounds");
    for (int i = 0; i < 30; ++i)
        temp.write("home/.local/share/Bellwick/CustomSounds/mine " + std::to_string(i) + ".mp3",
                   "ID3");
    build();
    store->chargerPlugSoundMode = SoundSelectionMode::shuffle;
    store->chargerUnplugSoundMode = SoundSelectionMode::single;
    auto& battery = open<BatteryTab>();
    battery.resize(600, 300);
    QApplication::processEvents();
    auto* multi = battery.findChildren<SoundSelectionBlock*>()[0]->multiSoundPicker();
    auto* combo = &battery.findChildren<SoundSelectionBlock*>()[1]->modePicker();
    ASSERT_TRUE(multi);
    QListView& list = multi->list();
    QScrollBar* page = battery.verticalScrollBar();
    QScrollBar* inner = list.verticalScrollBar();
    // Without something to scroll in both the page and the list, the checks on which one moved
    // would mean nothing.
    ASSERT_GT(page->maximum(), 0);
    ASSERT_GT(inner->maximum(), 0);
    // Sends one notch downwards: -120 is Qt's usual single wheel step. sendEvent() delivers at
    // once, so the scroll bars can be read straight after.
    auto turn = [](QWidget* over) {
        QWheelEvent wheel(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
    };
    // The tests move no real pointer, so the enter event that starts the rest is sent by hand.
    auto enter = [](QWidget* w) {
        QEnterEvent in(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(w, &in);
    };
    battery.window()->activateWindow();
    // Focus is parked away from the list, because a list holding it would take the wheel without
    // any rest.
    battery.groupSwitch().setFocus();

    enter(&list);
    turn(list.viewport());
    EXPECT_GT(page->value(), 0) << "the page moved";
    EXPECT_EQ(inner->value(), 0) << "the list did not";
    queue.advance(WheelRule::restTime / 2);
    turn(list.viewport());
    EXPECT_EQ(inner->value(), 0) << "scrolling the page starts the rest again";
    // The turn at half time started the wait again, so a whole restTime is needed from here, not
    // just the other half.
    queue.advance(WheelRule::restTime);
    // Read just before the turn, since the page has already moved by now and zero is no longer the
    // value to compare with.
    const int pageAt = page->value();
    turn(list.viewport());
    EXPECT_GT(inner->value(), 0) << "rested: the list takes the wheel";
    EXPECT_EQ(page->value(), pageAt);

    QEvent out(QEvent::Leave);
    QApplication::sendEvent(&list, &out);
    // Back to the top, so that a value above zero below again proves that this turn moved the
    // page.
    page->setValue(0);
    const int index = combo->currentIndex();
    enter(combo);
    // A plain QComboBox changes its choice on a wheel turn even when closed, which would alter a
    // setting while the user merely scrolls past.
    turn(combo);
    EXPECT_EQ(combo->currentIndex(), index) << "a pop-up the wheel passes over keeps its choice";
    EXPECT_GT(page->value(), 0);

    // The pointer has left the list and no time is advanced, so focus alone must explain the list
    // moving.
    list.setFocus();
    const int before = inner->value();
    turn(list.viewport());
    EXPECT_NE(inner->value(), before) << "with the focus, at once";
}

// The label column is as wide as its longest label on one line, within a share of the page.
TEST_F(TriggerTabsTest, PickerLabelsShareOneColumnSizedToTheLongest) {
    build();
    store->chargerUnplugSoundMode = SoundSelectionMode::single;
    auto& battery = open<BatteryTab>();
    for (int width : {550, 700, 1000}) {
        SCOPED_TRACE(width);
        battery.resize(width, 900);
        QApplication::processEvents();
        std::set<int> widths;
        QLabel* longest = nullptr;
        // A buddy marks a label that belongs to a control, which leaves headings and value texts
        // out. Hidden labels are skipped too, as their width may be out of date.
        for (auto* label : battery.findChildren<QLabel*>())
            if (label->buddy() && label->isVisibleTo(&battery)) {
                widths.insert(label->width());
                if (label->text() == "Charger unplug sounds") longest = label;
            }
        EXPECT_EQ(widths.size(), 1u) << "one column";
        ASSERT_TRUE(longest);
        const int oneLine = longest->fontMetrics().horizontalAdvance(longest->text());
        // The usual width is a floor that wins over the share on a narrow page, so the limit is
        // the larger of the two.
        EXPECT_LE(longest->width(),
                  std::max<int>(LabelColumn::usualWidth, int(width * LabelColumn::largestShare)));
        // The 8 pixels keep borderline cases out, where rounding or margins could decide whether
        // the text wraps.
        if (oneLine < width * LabelColumn::largestShare - 8) {
            // One and a half line heights separates one line from two: at a height of 16 the limit
            // is 24, and two lines would need about 32.
            EXPECT_LE(longest->height(), longest->fontMetrics().height() * 3 / 2)
                << "on one line where there is room";
        }
    }
    EXPECT_EQ(LabelColumn::widthFor(60, 600), LabelColumn::usualWidth) << "never narrower";
    // The first argument is the width wanted, the second the page's: a wish for 400 is cut to the
    // allowed share of 600.
    EXPECT_EQ(LabelColumn::widthFor(400, 600), int(600 * LabelColumn::largestShare));
}

TEST_F(TriggerTabsTest, TwoHundredOddlyNamedCustomSoundsShowWithoutChangingTheSettings) {
    const std::string dir = "home/.local/share/Bellwick/CustomSounds/";
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        std::string name;
        // The long names come to at most 207 bytes (200 letters, three digits, the ending), within
        // the usual 255-byte limit for a file name. In the Latin-1 case the number is appended
        // separately, so its digits cannot run into the hex escape.
        if (i % 3 == 0)
            name = std::string(200, 'L') + std::to_string(i) + ".mp3";
        else if (i % 3 == 1)
            name = "two\nlines " + std::to_string(i) + ".wav";
        else
            name = "caf\xe9 \xff" + std::to_string(i) + ".m4a";  // Latin-1, not UTF-8
        names.push_back(name);
        temp.write(dir + name, "x");
    }
    build();
    // By the remainders above, names[2] is a Latin-1 name and names[1] one with a line break.
    const std::string latin = (temp / (dir + names[2])).string();
    store->usbPlugSoundMode = SoundSelectionMode::shuffle;
    store->usbPlugSoundPaths = {latin, (temp / (dir + names[1])).string()};
    store->usbUnplugSoundMode = SoundSelectionMode::single;
    store->usbUnplugSoundPaths = {latin};
    // Saves the test's own changes first, so a pending save after the tab opens could come only
    // from the tab.
    letSave();
    const auto plug = store->usbPlugSoundPaths.get();
    ASSERT_EQ(services().library.customSounds().size(), 200u);

    auto& usb = open<USBTab>();
    QApplication::processEvents();
    EXPECT_FALSE(store->hasPendingSave());
    EXPECT_EQ(store->usbPlugSoundPaths.get(), plug);
    auto blocks = usb.findChildren<SoundSelectionBlock*>();
    auto& list = *blocks[0]->multiSoundPicker()->list().model();
    // Both stored paths must be matched to their rows, even the one whose bytes cannot be shown
    // faithfully.
    EXPECT_EQ(ticked(list).size(), 2);
    for (const QString& title : texts(list)) EXPECT_FALSE(title.contains('\n'));
    EXPECT_LE(blocks[0]->multiSoundPicker()->list().height(), MultiSoundPicker::maxListHeight);
    auto& popup = blocks[1]->soundPicker()->popup();
    // The invalid byte shows as the replacement character, so the shown title cannot be turned
    // back into the path.
    EXPECT_TRUE(popup.currentText().startsWith(QString::fromUtf8("caf\uFFFD")));
    // The window does not grow with the longest name.
    EXPECT_LE(usb.sizeHint().width(), 700);

    // Ticking a sound whose name is not UTF-8 stores its exact bytes.
    store->usbPlugSoundPaths = {};
    // The pop-up's text serves to find the row, as both pickers give the same file the same title.
    // The stored path must then come from the file itself, since the title has lost the original
    // bytes.
    tick(blocks[0]->multiSoundPicker()->list(), popup.currentText(), true);
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{latin});
}

}  // namespace
}  // namespace bellwick::test

/*
 * Exercises the general settings tab inside a whole settings view: the volume, mute and cooldown
 * rows, the app switches, the reset dialog and the footer links. Tests call open(), then either
 * assign to the store and expect the widgets to follow, or use a widget and expect the store to
 * change. The reset tests build on a second fixture that first moves settings away from their
 * defaults and imports a sound, then keeps the saved text to compare with. Dialogs are looked up
 * through the tab, and events are processed after closing one so that the lookup comes back empty.
 */
#include "ui/tabs/GeneralTab.h"

#include <QTest>
#include <filesystem>
#include <limits>

#include "ui/ProductInfo.h"
#include "ui/SettingsView.h"
#include "ui/UiFixture.h"
#include "ui/controls/LinkButton.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

class GeneralTabTest : public UiFixture {
  protected:
    // The tab is taken from a complete view, not built alone, because dialogs are parented to the
    // view's window. build() comes first, as services() depends on it.
    void open() {
        build();
        view = std::make_unique<SettingsView>(services());
        view->resize(600, 500);
        view->show();
        tab = view->tab<GeneralTab>(SettingsView::generalTab);
        ASSERT_TRUE(tab);
    }
    // The label as drawn: the grabbed pixels, to compare a dimmed row with a plain one.
    QImage drawn(QWidget& widget) { return widget.grab().toImage(); }

    std::unique_ptr<SettingsView> view;
    // Borrowed: the view owns the tab, so the pointer is good just as long as the view lives.
    GeneralTab* tab = nullptr;
};

TEST_F(GeneralTabTest, VolumeTextIsThePercentageCutTowardZero) {
    open();
    struct Case {
        double volume;
        const char* text;
        int position;
    };
    // 0.29 × 100 is 28.999… in binary: the slider's own 29% must still read 29%.
    for (const Case& c : {Case{0.505, "50%", 50}, Case{1.0, "100%", 100}, Case{0.0, "0%", 0},
                          Case{0.29, "29%", 29}, Case{0.999, "99%", 99}}) {
        SCOPED_TRACE(c.volume);
        // The text is cut, not rounded: 0.505 is 50.5 percent and reads 50%, and 0.999 must not
        // read 100%.
        store->globalVolume = c.volume;
        EXPECT_EQ(tab->volumeLabel().text().toStdString(), c.text);
        EXPECT_EQ(tab->volumeSlider().value(), c.position);
    }
    tab->volumeSlider().setFocus();
    // The last case left the slider at 99, so one step left gives 98 and stores exactly 0.98, with
    // nothing left of the stored 0.999.
    QTest::keyClick(&tab->volumeSlider(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(store->globalVolume.get(), 0.98);
    EXPECT_EQ(tab->volumeLabel().text(), "98%");
}

TEST_F(GeneralTabTest, AStoredVolumeNoPercentageCanShowReadsAsADash) {
    open();
    // Even 1e17 is too much: times 100 it is 1e19, past the largest 64-bit signed integer, about
    // 9.2e18. Infinity and NaN have no whole percentage at all.
    for (const double volume : {1e308, -1e308, 1e17, std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(volume);
        store->globalVolume = volume;
        EXPECT_EQ(tab->volumeLabel().text(), "\u2014");
    }
}

TEST_F(GeneralTabTest, MutingDisablesAndDimsTheVolumeRowAndKeepsTheVolume) {
    open();
    store->globalVolume = 0.4;
    // Grabbed before muting, as the reference for both comparisons: the muted label must differ,
    // and the unmuted one must match it pixel for pixel.
    const QImage plain = drawn(tab->volumeLabel());
    tab->muteToggle().click();
    EXPECT_TRUE(store->globalMute.get());
    EXPECT_FALSE(tab->volumeSlider().isEnabled());
    EXPECT_FALSE(tab->volumeLabel().isEnabled());
    EXPECT_NE(drawn(tab->volumeLabel()), plain) << "the row is drawn dimmed";
    EXPECT_DOUBLE_EQ(store->globalVolume.get(), 0.4);
    EXPECT_EQ(tab->volumeLabel().text(), "40%");

    tab->muteToggle().click();
    EXPECT_FALSE(store->globalMute.get());
    EXPECT_TRUE(tab->volumeSlider().isEnabled());
    EXPECT_EQ(drawn(tab->volumeLabel()), plain);
    EXPECT_DOUBLE_EQ(store->globalVolume.get(), 0.4);
    letSave();
    // Looks for the text itself, so a value written with binary noise, such as
    // 0.40000000000000002, would not pass.
    EXPECT_NE(storedText().find("\"globalVolume\": 0.4"), std::string::npos) << storedText();
}

TEST_F(GeneralTabTest, CooldownMovesInWholeSecondsFromOneToSixty) {
    open();
    QSlider& slider = tab->cooldownSlider();
    EXPECT_EQ(slider.minimum(), 1);
    EXPECT_EQ(slider.maximum(), 60);
    store->cooldownSeconds = 5.0;
    EXPECT_EQ(tab->cooldownLabel().text(), "5s");
    store->cooldownSeconds = 5.7;
    // Cut like the volume: 5.7 shows 5. The key press below then steps from the slider's 5 to 6,
    // not from 5.7.
    EXPECT_EQ(tab->cooldownLabel().text(), "5s");
    EXPECT_EQ(slider.value(), 5);
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(store->cooldownSeconds.get(), 6.0);
    EXPECT_EQ(tab->cooldownLabel().text(), "6s");
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(store->cooldownSeconds.get(), 60.0);
    QTest::keyClick(&slider, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(store->cooldownSeconds.get(), 1.0);
    EXPECT_EQ(tab->cooldownLabel().text(), "1s");
}

TEST_F(GeneralTabTest, MuteChangedElsewhereSwapsTheToggleAndItsSymbol) {
    open();
    EXPECT_EQ(tab->muteSymbol(), "speaker.wave.2.fill");
    // Kept as a copy to compare cache keys, which tell whether the button was given another icon.
    const QIcon before = tab->muteToggle().icon();
    store->globalMute = true;  // what the tray menu's item does
    EXPECT_TRUE(tab->muteToggle().isChecked());
    EXPECT_EQ(tab->muteSymbol(), "speaker.slash.fill");
    EXPECT_NE(tab->muteToggle().icon().cacheKey(), before.cacheKey());
    EXPECT_FALSE(tab->volumeSlider().isEnabled());
    store->globalMute = false;
    EXPECT_FALSE(tab->muteToggle().isChecked());
    EXPECT_EQ(tab->muteSymbol(), "speaker.wave.2.fill");
}

TEST_F(GeneralTabTest, AppSwitchesWriteTheStoreAndShowTheActualLoginState) {
    open();
    tab->taskbarToggle().click();
    EXPECT_TRUE(store->showInDock.get());
    EXPECT_TRUE(tab->loginToggle().isChecked()) << "registered on the first run";
    tab->loginToggle().click();
    EXPECT_FALSE(store->launchAtLogin.get());
    // From here a registration ends in waiting for approval. The click asks for the login item,
    // does not get it, and both the setting and the box must stay off.
    loginItem.registerOutcome = LoginItemStatus::requiresApproval;
    tab->loginToggle().click();
    EXPECT_FALSE(store->launchAtLogin.get());
    EXPECT_FALSE(tab->loginToggle().isChecked()) << "snaps back when the login item stays off";
}

// Adds a starting point for the reset tests in which each changed setting differs from its
// default, so a reset that missed one would show.
class GeneralTabResetTest : public GeneralTabTest {
  protected:
    void SetUp() override {
        open();
        // The reset has work outside the settings: the library removes its custom sounds, and the
        // agents supply their hook removals. Both have to be registered before a test confirms the
        // dialog.
        store->setResetParticipants(
            {[this] { ui->library->resetLibrary(); }, ui->agents->hookRemovals()});
        const auto source = temp.write("Downloads/Boing.mp3", "ID3 boing");
        auto imported = ui->library->importSound(source).sound;
        ASSERT_TRUE(imported);
        // The path of the imported sound in the library, not of the source in Downloads; this is
        // the file a reset must delete and a cancel must keep.
        custom = *imported;
        store->globalMute = true;
        store->globalVolume = 0.3;
        store->cooldownSeconds = 12.0;
        store->usbPlugSoundPaths = PathList{custom.string()};
        store->usbPlugSoundMode = SoundSelectionMode::single;
        // The save must be through before the text is read, or the comparison would be with an
        // older file.
        letSave();
        saved = storedText();
    }
    // The reference is good until the dialog closes; after that, ask again, as the cancel test
    // does for its second round.
    ResetConfirmation& askToReset() {
        tab->resetButton().click();
        EXPECT_TRUE(tab->resetConfirmation());
        return *tab->resetConfirmation();
    }
    fs::path custom;
    std::string saved;
};

TEST_F(GeneralTabResetTest, TheConfirmationAsksWithADestructiveReset) {
    ResetConfirmation& dialog = askToReset();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.parentWidget(), view->window());
    EXPECT_EQ(dialog.windowTitle(), "Reset to Defaults?");
    EXPECT_EQ(dialog.informativeText(),
              "All settings will be restored to their defaults. Any custom audio files you added "
              "will be permanently deleted.");
    EXPECT_EQ(dialog.resetButton().text(), "Reset");
    EXPECT_EQ(dialog.buttonRole(&dialog.resetButton()), QMessageBox::DestructiveRole);
    EXPECT_EQ(dialog.cancelButton().text(), "Cancel");
    EXPECT_EQ(dialog.buttonRole(&dialog.cancelButton()), QMessageBox::RejectRole);
    EXPECT_EQ(dialog.defaultButton(), &dialog.cancelButton()) << "Return never deletes sounds";
    // Closes the dialog so that none is open when the fixture is torn down.
    dialog.cancelButton().click();
}

TEST_F(GeneralTabResetTest, CancelAndEscapeLeaveEverySettingAndSoundAlone) {
    askToReset().cancelButton().click();
    QApplication::processEvents();
    EXPECT_FALSE(tab->resetConfirmation()) << "the dialog closes";
    QTest::keyClick(&askToReset(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(tab->resetConfirmation());
    // Gives a wrongly scheduled save the time to happen; without it the unchanged file would prove
    // little.
    letSave();
    EXPECT_EQ(storedText(), saved);
    EXPECT_TRUE(fs::exists(custom));
    EXPECT_TRUE(store->globalMute.get());
    EXPECT_DOUBLE_EQ(store->globalVolume.get(), 0.3);
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{custom.string()});
    EXPECT_EQ(tab->volumeLabel().text(), "30%");
}

TEST_F(GeneralTabResetTest, ResetRestoresTheDefaultsAndDeletesTheCustomSounds) {
    askToReset().resetButton().click();
    QApplication::processEvents();
    EXPECT_FALSE(tab->resetConfirmation());
    EXPECT_FALSE(fs::exists(custom));
    EXPECT_FALSE(store->globalMute.get());
    EXPECT_DOUBLE_EQ(store->globalVolume.get(), 0.7);
    EXPECT_DOUBLE_EQ(store->cooldownSeconds.get(), 1.0);
    EXPECT_EQ(store->usbPlugSoundMode.get(), SoundSelectionMode::shuffle);
    // Checks just that the custom sound is gone from the setting, without fixing what the default
    // paths are.
    EXPECT_NE(store->usbPlugSoundPaths.get(), PathList{custom.string()});
    EXPECT_FALSE(tab->muteToggle().isChecked()) << "the tab shows the reset at once";
    EXPECT_EQ(tab->volumeLabel().text(), "70%");
    EXPECT_EQ(tab->cooldownLabel().text(), "1s");
    // No letSave() before this: the reset must not wait for the usual delay, as the sound files
    // are already deleted.
    EXPECT_NE(storedText(), saved) << "written at once";
}

TEST_F(GeneralTabTest, FooterLinksOpenTheAboutSheetAndTheRequestBoard) {
    open();
    EXPECT_EQ(tab->aboutLink().text(), "About Bellwick");
    EXPECT_EQ(tab->requestsLink().text(), "Feature and Bug Requests");
    tab->requestsLink().click();
    // Compares the whole list, so the link must open one address and no more.
    EXPECT_EQ(ui->openedUrls,
              std::vector<std::string>{ProductInfo::ofThisBuild().featureRequestsUrl});

    EXPECT_FALSE(tab->about());
    tab->aboutLink().setFocus();
    QTest::keyClick(&tab->aboutLink(), Qt::Key_Return);
    ASSERT_TRUE(tab->about());
    EXPECT_TRUE(tab->about()->isVisible());
    EXPECT_EQ(tab->about()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(tab->about()->parentWidget(), view->window());
    QTest::keyClick(tab->about(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(tab->about()) << "Esc closes the sheet";
}

}  // namespace
}  // namespace bellwick::test

/*
 * Tests the choice of an audio file twice over: end to end through a real modal dialog, then as
 * plain geometry over a table of screens. In the first test the click that opens the dialog
 * doesn't return until it closes, so a repeating timer started beforehand plays the user from
 * inside the dialog's event loop. What the timer sees is kept in locals and checked after the
 * click, along with the imported file, the stored path and the picker's selection.
 */
#include "ui/sheets/AudioFileDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "UiFixture.h"
#include "WidgetActions.h"
#include "ui/controls/SoundPicker.h"
#include "ui/controls/SoundSelectionBlock.h"
#include "ui/sheets/DisclaimerSheet.h"

namespace bellwick::test {
namespace {

class AudioFileDialogTest : public UiFixture {};

// The one test on the desktop's own dialog: a user types a path and accepts.
TEST_F(AudioFileDialogTest, ATypedPathIsImportedAndSelected) {
    build();
    // With no chooser set, the click on the add button brings up the real QFileDialog, which the
    // timer below looks for.
    services().chooseAudioFiles = {};
    // Acknowledged in advance: the timer acts on a QFileDialog only, and would wait in vain behind
    // a disclaimer.
    services().defaults.set(std::string(DisclaimerSheet::acknowledgedKey), true);
    store->usbPlugSoundMode = SoundSelectionMode::single;
    const auto source = temp.write("Music/Fanfare.wav", "RIFF");
    QWidget window;
    SoundSelectionBlock block(services(), "Plug-in sounds", bindSetting(store->usbPlugSoundMode),
                              bindSetting(store->usbPlugSoundPaths), "usb_plug", "Sound", &window);
    window.show();

    QStringList filters;
    QString directory;
    // Starts at a value other than the expected ExistingFile, so the check at the end can't pass
    // unless the timer has read the mode.
    QFileDialog::FileMode mode = QFileDialog::Directory;
    bool typed = false;
    QTimer driver;
    driver.setInterval(20);
    // Each tick takes one step at most: it waits for the dialog, types once, waits until the
    // dialog reports the path as selected, then accepts. A failed ASSERT leaves only the current
    // tick, not the test.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        if (!typed) {
            typed = true;
            const QRect area = dialog->screen()->availableGeometry();
            EXPECT_TRUE(area.contains(dialog->frameGeometry()))
                << "on screen, buttons and all; " << dialog->frameGeometry().height() << " of "
                << area.height();
            filters = dialog->nameFilters();
            directory = dialog->directory().absolutePath();
            mode = dialog->fileMode();
            // Typed in one go, as a paste: key by key, the dialog's completer takes over.
            name->setFocus();
            // The insertion replaces the selection, so a name already in the field doesn't end up
            // in front of the path.
            name->selectAll();
            name->insert(QString::fromStdString(source.string()));
            return;
        }
        // Accepted once the dialog has taken the name in.
        if (dialog->selectedFiles() != QStringList{QString::fromStdString(source.string())}) return;
        auto* box = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QPushButton* accept = box->button(QDialogButtonBox::Open);
        ASSERT_NE(accept, nullptr);
        accept->click();
    });
    driver.start();
    // Give up rather than hang should the dialog never come.
    QTimer::singleShot(10000, [] {
        // Closing the dialog lets the blocked click return, and the checks after it then report
        // what is missing.
        if (auto* modal = QApplication::activeModalWidget()) modal->close();
    });
    block.soundPicker()->addButton().click();
    driver.stop();

    ASSERT_TRUE(typed);
    EXPECT_EQ(filters, QStringList{"Audio files (*.mp3 *.wav *.m4a)"});
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString start = QDir(downloads).exists() ? downloads : QDir::homePath();
    EXPECT_EQ(directory, QDir(start).absolutePath());
    const auto imported = services().library.directory() / "Fanfare.wav";
    EXPECT_TRUE(std::filesystem::exists(imported));
    EXPECT_EQ(store->usbPlugSoundPaths.get(), PathList{imported.string()});
    EXPECT_EQ(block.soundPicker()->popup().currentText(), "Fanfare");
}

// Where the dialog goes on a few screens: on a short one Qt's own, inside the panels; on a tall
// one the desktop's, which places itself.
TEST(AudioFileDialogPlacementTest, TheDialogKeepsInsideTheScreensAvailableArea) {
    const struct {
        const char* screen;
        QRect available;
        // Pixels per unit of the sizes in this table. The screen at scale 2 is 525 high, which
        // makes 1050 pixels, so it counts as tall like the unscaled 1920x1080; 741 at scale 1
        // counts as short.
        double ratio;
        QSize wanted;
        QRect parent;
        bool native;
        bool centred;  // over the window: the area leaves room for it
    } cases[] = {
        {"1366x768 under a panel",
         {0, 27, 1366, 741},
         1.0,
         {1124, 822},
         {100, 80, 600, 500},
         false,
         false},
        {"1920x1080", {0, 0, 1920, 1050}, 1.0, {1124, 822}, {1300, 500, 600, 500}, true, false},
        {"1920x1080, over the window",
         {0, 0, 1920, 1050},
         1.0,
         {700, 450},
         {600, 300, 800, 600},
         true,
         true},
        {"1920x1080 at scale 2", {0, 0, 960, 525}, 2.0, {700, 450}, {}, true, true},
        {"a window past the right edge",
         {0, 0, 1366, 768},
         1.0,
         {800, 500},
         {1200, 600, 600, 500},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const auto p = AudioFileDialog::placement(c.available, c.ratio, c.wanted, c.parent);
        EXPECT_EQ(p.native, c.native);
        EXPECT_TRUE(c.available.contains(p.geometry))
            << p.geometry.x() << "," << p.geometry.y() << " " << p.geometry.width() << "x"
            << p.geometry.height();
        // The height is bounded by the area alone: the 822 wanted on the 741 high screen has to
        // shrink.
        EXPECT_LE(p.geometry.width(), c.wanted.width());
        // The row with an empty parent has no window to go over, so the middle of the area is
        // expected instead.
        const QPoint middle = c.parent.isValid() ? c.parent.center() : c.available.center();
        if (c.centred) {
            // QRect::center() is in whole pixels, so an even width or height can put it off by one
            // on each axis.
            EXPECT_LE((p.geometry.center() - middle).manhattanLength(), 2);
        }
    }
}

}  // namespace
}  // namespace bellwick::test

/*
 * Draws every settings tab and the two sheets under a light and a dark palette, checks each
 * picture and writes it as a PNG below the build folder. The test drives the window, and save()
 * grabs, measures and stores one widget at a time. Style, palette and font belong to the whole
 * application, so the test notes them first and puts them back at the end.
 */
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <filesystem>

#include "ui/Screenshots.h"
#include "ui/SettingsView.h"
#include "ui/UiFixture.h"
#include "ui/tabs/GeneralTab.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// The share of the picture's pixels that are darker than mid-grey.
double darkShare(const QImage& image) {
    // Samples every third pixel in both directions, which is enough for a share: 600 by 500 gives
    // 200 by 167, or 33400 samples instead of 300000.
    long dark = 0, all = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3, ++all) dark += qGray(image.pixel(x, y)) < 128;
    return all ? double(dark) / double(all) : 0;
}

class ScreenshotsTest : public UiFixture {
  protected:
    void save(QWidget& widget, const std::string& name, bool dark) {
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        const int scale = qRound(widget.devicePixelRatioF());
        // A grab is in device pixels: at ratio 2 a window 600 wide must give an image 1200 wide.
        EXPECT_EQ(image.width(), widget.width() * scale) << name << " drawn at the pixel ratio";
        if (dark)
            EXPECT_GT(darkShare(image), 0.8) << name << " follows the dark palette";
        else
            EXPECT_LT(darkShare(image), 0.2) << name << " follows the light palette";
        const fs::path dir = fs::path(BELLWICK_BUILD_DIR) / "screenshots";
        fs::create_directories(dir);
        const std::string file =
            name + (dark ? "-dark" : "-light") + "-x" + std::to_string(scale) + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString((dir / file).string())));
    }
};

TEST_F(ScreenshotsTest, EveryTabAndBothSheetsInLightAndDark) {
    build();
    QStyle* original = QApplication::style();
    // setStyle() destroys the application's previous style, so the name is kept and a new style is
    // made from it at the end.
    const QString originalName = original->name();
    const QPalette originalPalette = QApplication::palette();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    for (bool dark : {false, true}) {
        // The palette is set before the window exists, so its widgets are built under it.
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        QMainWindow window;
        auto* view = new SettingsView(services());
        window.setCentralWidget(view);
        window.resize(600, 500);
        window.show();
        for (int i = 0; i < view->tabs().count(); ++i) {
            view->tabs().setCurrentIndex(i);
            QString name = view->tabs().tabText(i).toLower();
            // Turns "agents (new)" into "agents", so the file name does not depend on whether the
            // tab has been seen.
            name.replace(QStringLiteral(" (new)"), QString());
            save(window, "settings-" + name.toStdString(), dark);
        }
        view->tabs().setCurrentIndex(0);
        auto* general = view->tab<GeneralTab>(0);
        general->showAbout();
        save(*general->about(), "about", dark);
        general->about()->reject();
        general->confirmReset();
        save(*general->resetConfirmation(), "reset-confirmation", dark);
        general->resetConfirmation()->cancelButton().click();
        QApplication::processEvents();
    }
    // The narrowest window with a larger desktop font: the tabs give way but stay whole.
    QApplication::setPalette(QApplication::style()->standardPalette());
    const QFont originalFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    {
        QMainWindow window;
        window.setCentralWidget(new SettingsView(services()));
        window.resize(550, 400);
        window.show();
        save(window, "settings-narrow-12pt", false);
    }
    QApplication::setFont(originalFont);
    QApplication::setPalette(originalPalette);
    QApplication::setStyle(QStyleFactory::create(originalName));
}

}  // namespace
}  // namespace bellwick::test

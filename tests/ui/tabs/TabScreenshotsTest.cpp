/*
 * Draws the battery, CPU, Wi-Fi, USB and agents tabs from a prepared store and saves a light and a
 * dark picture of each. The tests put their settings in the store before calling shoot, which
 * builds the tab afresh for each palette through the function it is given. A test fails when a
 * picture can't be saved or a set-up step goes wrong, not because of how a tab looks.
 */
#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "Screenshots.h"
#include "UiFixture.h"
#include "WidgetActions.h"
#include "ui/controls/DisclosureButton.h"
#include "ui/controls/FormSection.h"
#include "ui/sheets/DisclaimerSheet.h"
#include "ui/tabs/AgentsTab.h"
#include "ui/tabs/BatteryTab.h"
#include "ui/tabs/CPUTab.h"
#include "ui/tabs/USBTab.h"
#include "ui/tabs/WiFiTab.h"

namespace bellwick::test {
namespace {

// The four trigger tabs as a person sees them, in a light and a dark palette, written to
// <build>/screenshots for looking at (nothing is compared).
class TabScreenshotsTest : public UiFixture {
  protected:
    void shoot(const std::string& name, const std::function<QWidget*(QWidget*)>& makeTab) {
        // Sets the style by name so the pictures don't depend on the desktop's own.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        const QPalette light = QApplication::style()->standardPalette();
        for (const auto& [variant, palette] :
             {std::pair{"light", light}, std::pair{"dark", darkPalette()}}) {
            QApplication::setPalette(palette);
            // The tab is a child of this window, so both go at the end of each pass and no widget
            // carries over to the other palette.
            QWidget window;
            window.setPalette(palette);
            auto* tab = makeTab(&window);
            window.resize(600, 400);
            tab->resize(600, 400);
            // A first show at a fixed size lays the tab out before its body is asked for the
            // height it wants.
            window.show();
            QApplication::processEvents();
            // The whole tab, however tall, instead of the window's cut.
            const int height = tab->findChild<QWidget*>("tabBody")->sizeHint().height() + 4;
            window.resize(600, height);
            tab->resize(600, height);
            QApplication::processEvents();
            const auto dir = std::filesystem::path(BELLWICK_BUILD_DIR) / "screenshots";
            std::filesystem::create_directories(dir);
            // The name "cpu" gives tab-cpu-light.png and tab-cpu-dark.png, and a later run
            // overwrites them.
            const auto file = dir / ("tab-" + name + "-" + variant + ".png");
            EXPECT_TRUE(window.grab().save(QString::fromStdString(file.string())));
            window.hide();
            flushDeletes();
        }
        // The palette belongs to the whole application, so leaving the dark one set would colour
        // the tests that follow.
        QApplication::setPalette(light);
    }
    std::string sound(const std::string& relative) const {
        return (temp / ("share/Sounds/" + relative)).string();
    }
};

TEST_F(TabScreenshotsTest, BatteryWithThreeThresholdsAShuffleAndASingleBlock) {
    build();
    store->chargerPlugSoundMode = SoundSelectionMode::shuffle;
    store->chargerPlugSoundPaths = {sound("Meme/Thud.m4a"), sound("Meme/Bruh.mp3")};
    store->chargerUnplugSoundMode = SoundSelectionMode::single;
    store->chargerUnplugSoundPaths = {sound("Valley Girl/Charger Off 1.mp3")};
    store->fullyChargedSoundEnabled = false;
    // Three different rows for the picture: low has no sounds of its own, mid has one, and off is
    // disabled.
    BatteryThreshold low, mid, off;
    low.percentage = 10;
    mid.percentage = 20;
    mid.customSoundPaths = {sound("Meme/Bruh.mp3")};
    off.percentage = 50;
    off.enabled = false;
    store->batteryThresholds = {low, mid, off};
    shoot("battery", [this](QWidget* w) { return new BatteryTab(services(), w); });
    shoot("battery-folded", [this](QWidget* w) {
        auto* tab = new BatteryTab(services(), w);
        // The sections must exist before findChildren can find them, so the tab is built here
        // instead of when it is shown.
        tab->ensureBuilt();
        for (auto* section : tab->findChildren<FormSection*>())
            if (section->disclosure() && section->box().title() != "Charger Unplugged")
                section->disclosure()->click();
        return tab;
    });
}

TEST_F(TabScreenshotsTest, CPUWiFiAndUSB) {
    build();
    store->wifiLatencySoundEnabled = false;
    store->usbPlugSoundMode = SoundSelectionMode::single;
    shoot("cpu", [this](QWidget* w) { return new CPUTab(services(), w); });
    shoot("wifi", [this](QWidget* w) { return new WiFiTab(services(), w); });
    shoot("usb", [this](QWidget* w) { return new USBTab(services(), w); });
}

}  // namespace
}  // namespace bellwick::test

namespace bellwick::test {
namespace {

// pi has no "needs you": its section offers "done" only, and says why.
TEST_F(TabScreenshotsTest, AgentsWithGeminiAndPiOnAndTheOthersOff) {
    build();
    // install gives back an error or nothing, so nullopt means it worked, and the agent is
    // switched on after that.
    ASSERT_EQ(ui->installer("gemini").install(), std::nullopt);
    store->geminiAgentEnabled = true;
    ASSERT_EQ(ui->installer("pi").install(), std::nullopt);
    store->piAgentEnabled = true;
    shoot("agents", [&](QWidget* parent) { return new AgentsTab(services(), parent); });
}

}  // namespace
}  // namespace bellwick::test

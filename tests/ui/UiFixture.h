#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/linux/files/JsonFileDefaults.h"
#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "support/CountingQueue.h"
#include "support/FakeLoginItem.h"
#include "support/RecordingAppPresence.h"
#include "support/TempDir.h"
#include "support/VirtualQueue.h"
#include "support/ui/RecordingAlerts.h"
#include "support/ui/UiTestServices.h"
#include "support/ui/WidgetApplication.h"
#include "ui/sheets/ReplaceSheet.h"

namespace bellwick::test {

// The settings window's widgets as the app builds them: the real store over a real
// defaults.json in a temp HOME, the real sound library over a small built-in tree, virtual
// time for the store's saves (so "about a second later" is exact).
class UiFixture : public ::testing::Test {
  protected:
    UiFixture() {
        ensureWidgetApplication();
        for (auto* file : {"Thick Australian/USB In 1.mp3", "Thick Australian/USB In 2.mp3",
                           "Thick Australian/CPU 1.mp3", "Valley Girl/USB In 1.mp3",
                           "Valley Girl/Charger Off 1.mp3", "Meme/Thud.m4a", "Meme/Bruh.mp3"})
            builtIn(file);
    }
    ~UiFixture() override {
        ui.reset();
        store.reset();
    }

    // Starts the app's services; call after preparing files (defaults.json, sounds).
    void build() {
        defaults = std::make_unique<JsonFileDefaults>(files, defaultsFile());
        store = std::make_unique<SettingsStore>(SettingsPorts{
            *defaults, counting, loginItem, presence, files, Resources{temp / "share"}});
        int before = counting.posts;
        ui = std::make_unique<UiTestServices>(*store, counting, alerts, temp.path());
        settle(before + 1);
    }

    std::filesystem::path defaultsFile() const {
        return temp / "home/.config/bellwick/defaults.json";
    }
    std::string builtIn(const std::string& relative) const {
        return temp.write("share/Sounds/" + relative, "ID3 " + relative).string();
    }
    // What is on disk now.
    std::string storedText() const {
        std::ifstream in(defaultsFile());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Waits until background work (the custom-sound scans) has handed back `total` results.
    void settle(int total) {
        queue.runUntil([&] { return counting.posts >= total; });
        queue.runPending();
        QApplication::processEvents();
    }
    // Lets the pending save reach the file, as a second of quiet does.
    void letSave() {
        queue.advanceSeconds(1.1);
        QApplication::processEvents();
    }

    UiServices& services() { return ui->services(); }

    // The question asked when an imported file has a custom sound's name, if it is up.
    static ReplaceSheet* replaceSheet() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<ReplaceSheet*>(w); sheet && sheet->isVisible())
                return sheet;
        return nullptr;
    }
    // Answers it with one of its buttons, "Apply to all" ticked or not, and lets what follows
    // (the next question, or the import) run. False when no question is up.
    static bool answerReplace(QPushButton& (ReplaceSheet::*button)(), bool applyToAll = false) {
        auto* sheet = replaceSheet();
        if (!sheet) return false;
        if (applyToAll && sheet->applyToAll()) sheet->applyToAll()->setChecked(true);
        (sheet->*button)().click();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return true;
    }

    TempDir temp;
    PosixFiles files;
    VirtualQueue queue;
    CountingQueue counting{queue};
    FakeLoginItem loginItem;
    RecordingAppPresence presence;
    RecordingAlerts alerts;
    std::unique_ptr<JsonFileDefaults> defaults;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<UiTestServices> ui;
};

}  // namespace bellwick::test

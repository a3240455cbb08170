/*
 * Shared ground for tests of the sounds tab: it puts custom sound files on disk, opens the tab on
 * demand and turns the list into plain strings. Tests call build() before using the services.
 * Library scans and imports finish outside the calling code, so the helpers wait by running the
 * queue and the Qt events in turn.
 */
#pragma once

#include <QApplication>
#include <QDialog>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../UiFixture.h"
#include "../WidgetActions.h"
#include "ui/controls/SearchBar.h"
#include "ui/tabs/SoundListView.h"
#include "ui/tabs/SoundsTab.h"

namespace bellwick::test {

namespace fs = std::filesystem;

class SoundsTabTest : public UiFixture {
  protected:
    // Finds the sheet by object name among the visible top-level windows; null means none is open.
    static QDialog* disclaimer() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "disclaimerSheet" && w->isVisible())
                return static_cast<QDialog*>(w);
        return nullptr;
    }
    fs::path customDir() const { return temp / "home/.local/share/Bellwick/CustomSounds"; }
    // Puts files into the custom folder and lets the library's scan publish them.
    void addCustom(std::initializer_list<std::string> names) {
        fs::create_directories(customDir());
        // Each stream is a temporary, closed at the end of its statement, so the files are
        // complete before the scan.
        for (const auto& name : names) std::ofstream(customDir() / name) << "ID3 " << name;
        // Counted before the reload, so the wait is for the one post this scan adds.
        int before = counting.posts;
        services().library.reload();
        settle(before + 1);
    }
    SoundsTab& tab() {
        if (!tab_) {
            tab_ = std::make_unique<SoundsTab>(services());
            tab_->resize(600, 500);
            tab_->show();
            QApplication::processEvents();
        }
        return *tab_;
    }
    void type(const QString& text) {
        tab().searchBar().field().setText(text);
        QApplication::processEvents();
    }
    // The list as a reader meets it: "# heading", "name", "! note".
    QStringList rows() {
        QStringList out;
        auto& m = tab().model();
        for (int r = 0; r < m.rowCount(); ++r) {
            QString text = m.index(r).data().toString();
            switch (m.kind(r)) {
                case SoundListModel::Kind::heading:
                    out << "# " + text;
                    break;
                case SoundListModel::Kind::note:
                    out << "! " + text;
                    break;
                case SoundListModel::Kind::sound:
                    out << text;
                    break;
            }
        }
        return out;
    }
    SoundRow& row(const QString& name) {
        SoundRow* r = tab().list().rowFor(name);
        EXPECT_TRUE(r) << name.toStdString();
        return *r;
    }
    // Lets the background import run to its end.
    bool importFinished() {
        return queue.runUntil([&] {
            // Run at each check, so that results waiting in the Qt event loop reach the tab.
            QApplication::processEvents();
            return !tab().isImporting();
        });
    }
    void settleLibrary() {
        // The condition never holds, so this waits out the full 50 milliseconds, then runs what
        // was queued meanwhile.
        queue.runUntil([&] { return false; }, std::chrono::milliseconds(50));
        queue.runPending();
        QApplication::processEvents();
    }

    std::unique_ptr<SoundsTab> tab_;
};

}  // namespace bellwick::test

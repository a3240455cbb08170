#pragma once

#include <QPointer>
#include <QWidget>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "ui/sheets/RenameSheet.h"

#include "qt/UiServices.h"
#include "settings/Setting.h"
#include "sounds/ImportPlan.h"
#include "ui/tabs/SoundListModel.h"

class QLabel;
class QPushButton;

namespace bellwick {

class SearchBar;
class SoundListView;
class SoundUndo;
class RenameSheet;
class UndoBar;

// Manages the sound library: search, preview, remove built-ins, import, rename and delete
// custom sounds. The library does the work; the tab shows what it publishes.
class SoundsTab final : public QWidget {
  public:
    SoundsTab(UiServices& services, QWidget* parent = nullptr);
    ~SoundsTab() override;

    SearchBar& searchBar() { return *search_; }
    SoundListView& list() { return *list_; }
    SoundListModel& model() { return model_; }
    QLabel& counts() { return *counts_; }
    QPushButton& addSoundButton() { return *add_; }
    QPushButton& restoreButton() { return *restore_; }
    UndoBar& undoBar() { return *undoBar_; }
    // The rename sheet while it is up.
    RenameSheet* renameSheet() const { return renameSheet_; }
    bool isImporting() const { return importing_; }

    void addSound();
    void startRename(const std::filesystem::path& sound);

  private:
    void libraryChanged();
    void preview(const std::filesystem::path& sound);
    void remove(const SoundListModel::Sound& sound);
    // After a rename, an import or an undo: the sounds in sight, selected.
    void showChanged(const std::vector<std::filesystem::path>& sounds);
    void importInBackground(std::vector<ImportPlan::Entry> files);

    UiServices& services_;
    SoundListModel model_;
    SearchBar* search_;
    SoundListView* list_;
    QPushButton* add_;
    QPushButton* restore_;
    QLabel* counts_;
    std::unique_ptr<SoundUndo> undo_;
    UndoBar* undoBar_;
    Subscription previewObservation_;
    QPointer<RenameSheet> renameSheet_;
    Subscription customObservation_;
    Subscription removedObservation_;
    struct ImportPace {
        std::mutex mutex;
        std::condition_variable wake;
        bool taken = false;
        bool stopping = false;
    };
    std::shared_ptr<ImportPace> pace_;
    std::thread importer_;
    bool importing_ = false;
    bool rebuildPending_ = false;
};

}  // namespace bellwick

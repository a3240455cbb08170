#pragma once

#include <QListView>
#include <functional>
#include <vector>

#include "ui/tabs/SoundListModel.h"
#include "ui/tabs/SoundRow.h"

namespace bellwick {

// The Sounds tab's list. Headings and notes are painted; the sound rows on screen are real
// SoundRow widgets (named buttons a screen reader and the mouse can use), a handful of them
// re-bound as the list scrolls or filters, so a library of thousands stays quick.
class SoundListView final : public QListView {
  public:
    struct Actions {
        std::function<void(const SoundListModel::Sound&)> play;
        std::function<void(const SoundListModel::Sound&)> rename;  // custom sounds
        std::function<void(const SoundListModel::Sound&)> remove;  // removes or deletes
    };

    SoundListView(SoundListModel& model, Actions actions, QWidget* parent = nullptr);

    // The row widgets now on screen, top to bottom.
    std::vector<SoundRow*> visibleRows() const;
    SoundRow* rowFor(const QString& name) const;

    void doItemsLayout() override;

  protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void syncRows();
    SoundRow::Actions rowActions(const SoundListModel::Sound& sound);
    const SoundListModel::Sound* currentSound() const;

    SoundListModel& model_;
    Actions actions_;
    std::vector<SoundRow*> pool_;
    std::vector<SoundRow*> shown_;
    bool syncing_ = false;
};

}  // namespace bellwick

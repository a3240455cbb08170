#pragma once

#include <QAccessible>
#include <QListView>
#include <functional>
#include <map>
#include <vector>

#include "ui/tabs/SoundListModel.h"
#include "ui/tabs/SoundRow.h"

namespace bellwick {

// The Sounds tab's list. Headings and notes are painted; the sound rows on screen are real
// SoundRow widgets (named buttons a screen reader and the mouse can use), a handful of them
// re-bound as the list scrolls or filters, so a library of thousands stays quick.
class SoundListView final : public QListView {
    Q_OBJECT

  public:
    struct Actions {
        std::function<void(const SoundListModel::Sound&)> play;
        std::function<void(const SoundListModel::Sound&)> rename;  // custom sounds
        std::function<void(const SoundListModel::Sound&)> remove;  // removes or deletes
    };

    SoundListView(SoundListModel& model, Actions actions, QWidget* parent = nullptr);
    ~SoundListView() override;

    // The row widgets now on screen, top to bottom.
    std::vector<SoundRow*> visibleRows() const;
    SoundRow* rowFor(const QString& name) const;
    // The row widget of the current row, while it is on screen.
    SoundRow* currentRow() const;
    // The sound whose preview plays, shown with a stop button; empty for none.
    void setPlaying(const std::filesystem::path& sound);
    // Makes this sound's row current and selected and scrolls it into view; with several, all
    // are selected and the first is current.
    bool select(const std::vector<std::filesystem::path>& sounds);

    void doItemsLayout() override;

    // For its accessible interface: the row widget showing a row now, if any; the registered
    // item of a row without one, made by `make` once per model state.
    SoundListModel& soundModel() const { return model_; }
    SoundRow* rowWidget(int row) const;
    QAccessible::Id accessibleItem(int row, const std::function<QAccessible::Id()>& make);
    int accessibleGeneration() const { return generation_; }

  protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void syncRows();
    SoundRow::Actions rowActions(const SoundListModel::Sound& sound);
    const SoundListModel::Sound* currentSound() const;
    // The nearest sound row from `row` on, in the direction `step`, or -1.
    int soundRowFrom(int row, int step) const;
    void makeCurrent(const std::filesystem::path& sound);
    void forgetAccessibleItems();

    SoundListModel& model_;
    Actions actions_;
    std::vector<SoundRow*> pool_;
    std::vector<SoundRow*> shown_;
    std::filesystem::path playing_;
    bool syncing_ = false;
    std::map<int, QAccessible::Id> items_;
    int generation_ = 0;
};

}  // namespace bellwick

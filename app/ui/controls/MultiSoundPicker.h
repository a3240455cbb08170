#pragma once

#include <QWidget>
#include <string>

#include "qt/UiServices.h"
#include "settings/SettingsStore.h"
#include "ui/controls/Binding.h"
#include "ui/controls/SymbolButton.h"

class QLabel;
class QListView;
class QPushButton;
class QToolButton;

namespace bellwick {

class PickerSoundsModel;

// Several sounds for a trigger, one played at random per event: a list of ticks over the
// offered built-ins and the custom sounds, kept in the order they were ticked.
class MultiSoundPicker final : public QWidget {
    Q_OBJECT

  public:
    static constexpr int maxListHeight = 260;
    // The list shows this many rows at most and scrolls the rest, so a page stays short.
    static constexpr int maxVisibleRows = 6;
    static constexpr const char* randomNote =
        "Multiple sounds selected \u2014 one is chosen at random for each event.";

    MultiSoundPicker(UiServices& services, const QString& label, Binding<PathList> selectedPaths,
                     const std::string& defaultSoundName, QWidget* parent);

    void setDefaultSoundName(const std::string& name);
    void retire();

    QListView& list() { return *list_; }
    QLabel& note() { return *note_; }
    QPushButton& addButton() { return *add_; }
    QPushButton& clearButton() { return *clear_; }
    // "3 of 165 chosen".
    QLabel& count() { return *count_; }
    QToolButton& previewButton() { return *preview_; }

  private:
    void relocate();
    void dropRemoved();
    void toggle(const std::string& path, bool on);
    void refresh();
    void fitList();
    void showCount();
    void add();
    void previewSound();

    UiServices& services_;
    Binding<PathList> selected_;
    std::string defaultSoundName_;
    PickerSoundsModel* sounds_ = nullptr;
    QListView* list_;
    QLabel* note_;
    QPushButton* add_;
    QPushButton* clear_;
    QLabel* count_;
    SymbolButton* preview_;
    bool retired_ = false;
    Subscription pathSubscription_;
    Subscription removedSubscription_;
};

}  // namespace bellwick

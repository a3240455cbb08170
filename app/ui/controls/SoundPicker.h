#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "qt/UiServices.h"
#include "ui/controls/Binding.h"
#include "ui/controls/SymbolButton.h"

class QComboBox;
class QLabel;
class QStandardItemModel;
class QToolButton;
class QPushButton;

namespace bellwick {

class PickerSoundsModel;

// One sound for a trigger: a pop-up of the default option, the offered built-ins by category
// and the custom sounds, with "Add" and a preview button. No path means the default sounds.
class SoundPicker final : public QWidget {
    Q_OBJECT

  public:
    using Path = std::optional<std::string>;

    SoundPicker(UiServices& services, const QString& label, Binding<Path> soundPath,
                const std::string& defaultSoundName, QWidget* parent);

    void setDefaultSoundName(const std::string& name);
    // Stops observing: the picker is on its way out.
    void retire();

    QComboBox& popup() { return *popup_; }
    QPushButton& addButton() { return *add_; }
    QToolButton& previewButton() { return *preview_; }

  private:
    void refresh();
    void chosen(int row);
    void dropRemovedChoice();
    void add();
    void previewSound();

    UiServices& services_;
    Binding<Path> soundPath_;
    std::string defaultSoundName_;
    PickerSoundsModel* sounds_ = nullptr;
    QStandardItemModel* head_;
    QComboBox* popup_;
    QPushButton* add_;
    SymbolButton* preview_;
    bool refreshing_ = false;
    bool retired_ = false;
    Subscription pathSubscription_;
    Subscription removedSubscription_;
};

}  // namespace bellwick

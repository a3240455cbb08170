#pragma once

#include <QWidget>
#include <string>

#include "qt/UiServices.h"
#include "settings/SettingsStore.h"
#include "ui/controls/Binding.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace bellwick {

class MultiSoundPicker;
class SoundPicker;

// How a trigger row chooses its sounds: a mode pop-up ("One sound", "Multiple (shuffle)") and
// below it a one-sound picker or a multi picker, bound to the trigger's mode and path list.
class SoundSelectionBlock final : public QWidget {
    Q_OBJECT

  public:
    SoundSelectionBlock(UiServices& services, const QString& pickerTitle,
                        Binding<SoundSelectionMode> mode, Binding<PathList> paths,
                        const std::string& defaultSoundName, const QString& singlePickerLabel,
                        QWidget* parent);

    // A battery threshold's block follows its percentage.
    void setPickerTitle(const QString& title);
    void setDefaultSoundName(const std::string& name);

    QComboBox& modePicker() { return *modePicker_; }
    QLabel& modeLabel() { return *modeLabel_; }
    // The picker on screen; the other one is null.
    SoundPicker* soundPicker() const { return single_; }
    MultiSoundPicker* multiSoundPicker() const { return multi_; }

  private:
    void modeChanged();
    void showPicker(SoundSelectionMode mode);

    UiServices& services_;
    Binding<SoundSelectionMode> mode_;
    Binding<PathList> paths_;
    std::string defaultSoundName_;
    QString singlePickerLabel_;
    QLabel* modeLabel_;
    QComboBox* modePicker_;
    QVBoxLayout* layout_;
    SoundPicker* single_ = nullptr;
    MultiSoundPicker* multi_ = nullptr;
    SoundSelectionMode shown_;
    Subscription modeSubscription_;
};

}  // namespace bellwick

#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

#include "qt/UiServices.h"

class QCheckBox;
class QVBoxLayout;

namespace bellwick {

class FormSection;
class SoundSelectionBlock;

// One trigger's section of a tab: its own switch (when it has one) and, while that is on, the
// sound block. Bindings come from the trigger table by default sound key.
class TriggerSection final : public QWidget {
    Q_OBJECT

  public:
    struct Texts {
        QString title;        // the section header
        QString toggle;       // the trigger's own switch; unused when it has none
        QString pickerTitle;  // the block's mode row
        QString singlePickerLabel;
    };

    TriggerSection(UiServices& services, std::string_view defaultSoundKey, const Texts& texts,
                   QWidget* parent);

    FormSection& section() { return *section_; }
    QCheckBox* toggle() { return toggle_; }  // null for a trigger without its own switch
    SoundSelectionBlock& block() { return *block_; }

  private:
    FormSection* section_;
    QCheckBox* toggle_ = nullptr;
    SoundSelectionBlock* block_;
};

}  // namespace bellwick

/*
 * Assembles a trigger's settings from its table row, which holds member pointers into the settings
 * store. The same key finds the row and is handed to the sound block as its default sound; a row
 * without a switch gets no check box, and its block is not hidden here.
 */
#include "ui/controls/TriggerSection.h"

#include <QVBoxLayout>

#include "settings/TriggerTable.h"
#include "ui/controls/BoundCheckBox.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/SoundSelectionBlock.h"

namespace bellwick {

TriggerSection::TriggerSection(UiServices& services, std::string_view defaultSoundKey,
                               const Texts& texts, QWidget* parent)
    : QWidget(parent), section_(new FormSection(texts.title, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section_);
    const TriggerRow& row = trigger(defaultSoundKey);
    SettingsStore& store = services.store;
    if (row.ownSwitch) {
        toggle_ = new BoundCheckBox(texts.toggle, store.*row.ownSwitch, section_);
        section_->rows().addWidget(toggle_);
    }
    block_ = new SoundSelectionBlock(services, texts.pickerTitle, bindSetting(store.*row.mode),
                                     bindSetting(store.*row.paths), std::string(defaultSoundKey),
                                     texts.singlePickerLabel, section_);
    section_->rows().addWidget(block_);
    if (toggle_) {
        // toggled reports only later changes, so the starting visibility is set by hand.
        block_->setVisible(toggle_->isChecked());
        connect(toggle_, &QCheckBox::toggled, block_, &QWidget::setVisible);
    }
}

}  // namespace bellwick

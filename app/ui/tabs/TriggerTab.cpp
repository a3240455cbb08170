#include "ui/tabs/TriggerTab.h"

#include <QVBoxLayout>

#include "ui/controls/BoundCheckBox.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/TabOrder.h"

namespace bellwick {

TriggerTab::TriggerTab(UiServices& services, const QString& groupToggle, Setting<bool>& group,
                       QWidget* parent)
    : TabPage(parent), services_(services) {
    auto* first = new FormSection(QString(), this);
    groupSwitch_ = new BoundCheckBox(groupToggle, group, first);
    first->rows().addWidget(groupSwitch_);
    addSection(first);
}

void TriggerTab::addGroupSection(QWidget* section) {
    addSection(section);
    section->setVisible(groupSwitch_->isChecked());
    connect(groupSwitch_, &QCheckBox::toggled, section, &QWidget::setVisible);
}

TriggerSection* TriggerTab::addTrigger(std::string_view defaultSoundKey,
                                       const TriggerSection::Texts& texts) {
    auto* section = new TriggerSection(services_, defaultSoundKey, texts, this);
    addGroupSection(section);
    return section;
}

void TriggerTab::finish() { TabOrder::byLayout(widget()); }

}  // namespace bellwick

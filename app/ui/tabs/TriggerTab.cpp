#include "ui/tabs/TriggerTab.h"

#include <QVBoxLayout>

#include "ui/controls/BoundCheckBox.h"
#include "ui/controls/FormSection.h"
#include "ui/page/PageUpkeep.h"

namespace bellwick {

TriggerTab::TriggerTab(UiServices& services, const QString& groupToggle, Setting<bool>& group,
                       QWidget* parent)
    : TabPage(services.mainQueue, parent), services_(services) {
    auto* first = new FormSection(QString(), this);
    groupSwitch_ = new BoundCheckBox(groupToggle, group, first);
    first->rows().addWidget(groupSwitch_);
    addSection(first);
}

void TriggerTab::showEvent(QShowEvent* event) {
    ensureBuilt();
    TabPage::showEvent(event);
}

void TriggerTab::ensureBuilt() {
    if (built_) return;
    built_ = true;
    // Built off screen and shown whole: widgets added under a visible one would show only on
    // the next turn of the event loop.
    QWidget* body = widget();
    const bool onScreen = body->isVisible();
    if (onScreen) body->hide();
    build();
    if (onScreen) body->show();
    PageUpkeep::of(this)->refreshNow();
    for (QWidget* w : findChildren<QWidget*>()) w->ensurePolished();
}

void TriggerTab::addGroupSection(QWidget* section) {
    // Each of them folds to its title.
    if (auto* form = dynamic_cast<FormSection*>(section))
        form->setCollapsible(true);
    else if (auto* trigger = dynamic_cast<TriggerSection*>(section))
        trigger->section().setCollapsible(true);
    addSection(section);
    // Explicitly either way: a section added to a tab on screen shows at once.
    section->setVisible(groupSwitch_->isChecked());
    connect(groupSwitch_, &QCheckBox::toggled, section, &QWidget::setVisible);
}

TriggerSection* TriggerTab::addTrigger(std::string_view defaultSoundKey,
                                       const TriggerSection::Texts& texts) {
    auto* section = new TriggerSection(services_, defaultSoundKey, texts, this);
    addGroupSection(section);
    return section;
}

}  // namespace bellwick

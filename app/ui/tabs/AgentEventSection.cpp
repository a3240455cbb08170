/*
 * Shows one event's switch, sound block and test button, with the store's flag as the truth: a
 * click writes the flag, and the subscription's refresh() sets the box and shows or hides the
 * rest. The sound block is made late by ensureBlock(), called from refresh() when the switch turns
 * on in view and from showEvent() when the section appears with it already on.
 */
#include "ui/tabs/AgentEventSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "agents/AgentTable.h"
#include "qt/UiServices.h"
#include "settings/PlayRule.h"
#include "settings/TriggerTable.h"
#include "ui/controls/SoundSelectionBlock.h"

namespace bellwick {

AgentEventSection::AgentEventSection(const AgentEvent& event, UiServices& services, QWidget* parent)
    : FormSection(
          QString::fromUtf8(event.sectionTitle.data(), qsizetype(event.sectionTitle.size())),
          parent),
      trigger_(event.trigger),
      blockTitle_(QString::fromUtf8(event.blockTitle.data(), qsizetype(event.blockTitle.size()))),
      services_(services),
      enabled_(new QCheckBox(QStringLiteral("Enabled"), &box())),
      block_(new QWidget(&box())),
      test_(new QPushButton(QStringLiteral("Test"), &box())) {
    SettingsStore& store = services_.store;
    // The trigger names its settings as member pointers, so the same code serves different events.
    // trigger_ is a reference, so its row must outlive the section.
    Setting<bool>& flag = store.*trigger_.ownSwitch;
    enabled_->setAccessibleDescription(box().title());
    setCollapsible(true);
    rows().addWidget(enabled_);
    auto* blockLayout = new QVBoxLayout(block_);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    rows().addWidget(block_);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(test_);
    testRow->addStretch(1);
    test_->setAccessibleDescription(box().title());
    rows().addLayout(testRow);
    connect(enabled_, &QCheckBox::toggled, this, [&flag](bool on) {
        // refresh() sets the box too, which emits toggled; the comparison stops that echo from
        // writing the flag again.
        if (flag.get() != on) flag = on;
    });
    connect(test_, &QPushButton::clicked, this,
            [this] { playTrigger(services_.soundPlayer, services_.store, trigger_); });
    observation_ = flag.subscribe([this](const bool&) { refresh(); });
    refresh();
}

void AgentEventSection::refresh() {
    const bool on = (services_.store.*trigger_.ownSwitch).get();
    enabled_->setChecked(on);
    // isVisible() is false while a parent is hidden; showEvent() then builds the block later.
    // Building comes before setVisible(), so the block doesn't appear empty.
    if (on && isVisible()) ensureBlock();
    block_->setVisible(on);
    test_->setVisible(on);
}

void AgentEventSection::showEvent(QShowEvent* event) {
    FormSection::showEvent(event);
    if ((services_.store.*trigger_.ownSwitch).get()) ensureBlock();
}

void AgentEventSection::ensureBlock() {
    // Built when first needed: an agent that is off costs no pickers.
    if (selection_) return;
    SettingsStore& store = services_.store;
    selection_ = new SoundSelectionBlock(services_, blockTitle_, bindSetting(store.*trigger_.mode),
                                         bindSetting(store.*trigger_.paths),
                                         std::string(trigger_.defaultSoundKey),
                                         QStringLiteral("Sound"), block_);
    block_->layout()->addWidget(selection_);
}

}  // namespace bellwick

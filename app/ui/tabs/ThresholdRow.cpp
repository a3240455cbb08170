/*
 * Shows one record of the stored threshold list and writes changes back to it. The row holds no
 * pointer to its record: reads and writes find it again by key, because assigning the list
 * replaces its elements. update() carries the store's values into the controls, with syncing_
 * keeping that from being written back. The switch and stepper write through edit(), the sound
 * block through field() bindings, and after retire() both edit() and remove() do nothing.
 */
#include "ui/tabs/ThresholdRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/SettingsStore.h"
#include "ui/controls/PercentageStepper.h"
#include "ui/controls/SoundSelectionBlock.h"
#include "ui/controls/SymbolButton.h"
#include "ui/page/PageUpkeep.h"
#include "ui/page/SectionContext.h"

namespace bellwick {
namespace {

using Key = ThresholdRow::Key;

// The record a row stands for in the list, or null once it is gone.
template <typename List>
auto* recordOf(List& list, const Key& key) {
    // Counts only records with a matching id, as && skips the increment for others. With ids A, B,
    // A and the key (A, 1), the first A raises seen to 1, B is passed over, and the second A is
    // returned.
    int seen = 0;
    for (auto& record : list)
        if (record.id == key.id && seen++ == key.occurrence) return &record;
    // The cast gives both returns the same type, const or not. The expression inside decltype is
    // never evaluated, so an empty list does no harm.
    return static_cast<decltype(&list[0])>(nullptr);
}

// Makes a get, set and subscribe trio for one member of the record. The key is copied but the
// setting is held by reference, so the store must outlive the binding.
template <typename T>
Binding<T> field(SettingsStore& store, Key key, T BatteryThreshold::*member) {
    auto& setting = store.batteryThresholds;
    return {
        [&setting, key, member]() -> T {
            const auto* record = recordOf(setting.get(), key);
            // A deleted record reads as a default value, so a block that outlives it briefly still
            // gets an answer.
            return record ? record->*member : T{};
        },
        [&setting, key, member](T value) {
            // The change is made on a copy and assigned as a whole list; if the record is gone,
            // nothing is assigned.
            auto list = setting.get();
            if (auto* record = recordOf(list, key)) {
                record->*member = std::move(value);
                setting = std::move(list);
            }
        },
        [&setting](std::function<void()> observer) {
            // Observers hear of a change to any record in the list, not just this one.
            return setting.subscribe([observer = std::move(observer)](const auto&) { observer(); });
        }};
}

QString titleFor(std::int64_t percentage) {
    return QString::number(percentage) + QStringLiteral("% threshold sounds");
}

}  // namespace

QString ThresholdRow::percentageText(std::int64_t percentage) {
    // The doubled sign prints one percent character, so 20 gives "20%". The cast matches %lld on
    // platforms where the 64-bit type is a plain long.
    return QString::asprintf("%lld%%", static_cast<long long>(percentage));
}

ThresholdRow::ThresholdRow(UiServices& services, Key key, QWidget* parent)
    : QWidget(parent),
      services_(services),
      key_(key),
      toggle_(new QCheckBox(this)),
      stepper_(new PercentageStepper(this)),
      delete_(new SymbolButton("trash", QStringLiteral("Delete"),
                               QStringLiteral("Delete Threshold"), this)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 2, 0, 2);
    stack->setSpacing(6);
    auto* line = new QHBoxLayout;
    stack->addLayout(line);
    line->addWidget(toggle_, 0, Qt::AlignVCenter);
    line->addWidget(stepper_, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(delete_, 0, Qt::AlignVCenter);

    // The labels are hidden; a screen reader hears them, with the threshold as the context.
    toggle_->setAccessibleName(QStringLiteral("Enabled"));
    stepper_->setAccessibleName(QStringLiteral("Percentage"));

    // A record already gone falls back to defaults, so the block can still be built. The switch
    // and stepper get their values later, from update().
    const BatteryThreshold* record = recordOf(services_.store.batteryThresholds.get(), key_);
    const BatteryThreshold shown = record ? *record : BatteryThreshold{};
    block_ =
        new SoundSelectionBlock(services_, titleFor(shown.percentage),
                                field(services_.store, key_, &BatteryThreshold::customSoundMode),
                                field(services_.store, key_, &BatteryThreshold::customSoundPaths),
                                shown.defaultSoundKey(), QStringLiteral("Sound"), this);
    stack->addWidget(block_);

    connect(toggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (!syncing_) edit([on](BatteryThreshold& r) { r.enabled = on; });
    });
    connect(stepper_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!syncing_) edit([value](BatteryThreshold& r) { r.percentage = value; });
    });
    connect(delete_, &QToolButton::clicked, this, [this] { remove(); });
}

void ThresholdRow::update(const BatteryThreshold& record, std::size_t recordCount) {
    // setChecked() and the stepper emit their change signals here too; without the flag, showing a
    // record would write to the store again.
    syncing_ = true;
    toggle_->setChecked(record.enabled);
    stepper_->showPercentage(record.percentage);
    syncing_ = false;
    // The last remaining threshold cannot be deleted, and remove() checks the same limit.
    delete_->setEnabled(recordCount >= 2);
    block_->setPickerTitle(titleFor(record.percentage));
    block_->setDefaultSoundName(record.defaultSoundKey());
    block_->setVisible(record.enabled);
    // Its controls say which threshold they belong to.
    const QString context = percentageText(record.percentage) + QStringLiteral(" threshold");
    // Compared first, so an update that leaves the percentage alone does not ask for a page
    // refresh.
    if (SectionContext::nameOf(this) != context) {
        SectionContext::name(this, context);
        if (auto* upkeep = PageUpkeep::of(this)) upkeep->refreshSoon();
    }
}

// Nothing in this class sets the flag back, so a retired row stays cut off from edit() and
// remove().
void ThresholdRow::retire() { retired_ = true; }

template <typename Change>
void ThresholdRow::edit(Change change) {
    if (retired_) return;
    // auto takes a copy, so the stored list stays untouched until the finished change is assigned.
    // A missing record leaves the store as it was.
    auto list = services_.store.batteryThresholds.get();
    if (auto* record = recordOf(list, key_)) {
        change(*record);
        services_.store.batteryThresholds = std::move(list);
    }
}

void ThresholdRow::remove() {
    if (retired_) return;
    auto list = services_.store.batteryThresholds.get();
    // Checked against the store's present list, since the button's state dates from the last
    // update().
    if (list.size() < 2) return;
    std::erase_if(list, [this](const BatteryThreshold& r) { return r.id == key_.id; });
    services_.store.batteryThresholds = std::move(list);
    services_.store.scheduleSave();
}

}  // namespace bellwick

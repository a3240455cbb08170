/*
 * Builds the charger sections and a list of threshold rows that mirrors the store's records.
 * Changes go one way: addThreshold() writes a new list to the store, the subscription calls
 * syncRows(), and that reuses, makes or retires rows until rows_ matches the records in order.
 */
#include "ui/tabs/BatteryTab.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "settings/SettingsStore.h"
#include "ui/controls/FormSection.h"
#include "ui/page/PageUpkeep.h"
#include "ui/tabs/ThresholdRow.h"

namespace bellwick {

BatteryTab::BatteryTab(UiServices& services, QWidget* parent)
    : TriggerTab(services, QStringLiteral("Enable Battery Trigger"), services.store.batteryEnabled,
                 parent) {
    setObjectName(QStringLiteral("batteryTab"));
}

void BatteryTab::build() {
    addTrigger("charger_plug", {QStringLiteral("Charger Plugged In"), QStringLiteral("Enabled"),
                                QStringLiteral("Charger plug sounds"), QStringLiteral("Sound")});
    addTrigger("charger_unplug",
               {QStringLiteral("Charger Unplugged"), QStringLiteral("Enabled"),
                QStringLiteral("Charger unplug sounds"), QStringLiteral("Sound")});
    addTrigger("fully_charged", {QStringLiteral("Fully Charged"), QStringLiteral("Enabled"),
                                 QStringLiteral("Fully charged sounds"), QStringLiteral("Sound")});

    auto* thresholds = new FormSection(QStringLiteral("Battery Thresholds"), this);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    thresholds->rows().addLayout(rowsLayout_);
    add_ = new QPushButton(QStringLiteral("Add Threshold"), thresholds);
    thresholds->rows().addWidget(add_, 0, Qt::AlignLeading);
    connect(add_, &QPushButton::clicked, this, [this] { addThreshold(); });
    addGroupSection(thresholds);

    subscription_ =
        services_.store.batteryThresholds.subscribe([this](const auto&) { syncRows(); });
    // Fills the list from the records already stored.
    syncRows();
}

// Percentages outside 1 to 99 don't affect the result. Records at 1, 2 and 4 give 3; with all of 1
// to 99 taken it is 50, a duplicate.
std::int64_t BatteryTab::freePercentage(const std::vector<BatteryThreshold>& records) {
    std::set<std::int64_t> used;
    for (const auto& r : records) used.insert(r.percentage);
    for (std::int64_t p = 1; p <= 99; ++p)
        if (!used.count(p)) return p;
    return 50;
}

void BatteryTab::addThreshold() {
    // A copy: the list is edited aside and assigned whole, so subscribers see one change with the
    // record complete.
    auto list = services_.store.batteryThresholds.get();
    BatteryThreshold record;
    record.id = Uuid::random();
    record.percentage = freePercentage(list);
    record.enabled = true;
    record.customSoundMode = SoundSelectionMode::single;
    list.push_back(std::move(record));
    services_.store.batteryThresholds = std::move(list);
    services_.store.scheduleSave();
    // The new row comes in above the button and pushes it down: the page follows, keeping the
    // button (which may hold the focus) and the new row's first line in sight.
    QTimer::singleShot(0, this, [this] {
        auto* upkeep = PageUpkeep::of(this);
        if (!upkeep || rows_.empty()) return;
        if (add_->isVisible()) upkeep->reveal(add_);
        upkeep->reveal(&rows_.back()->toggle());
    });
}

void BatteryTab::syncRows() {
    const auto& records = services_.store.batteryThresholds.get();
    std::vector<ThresholdRow*> kept;
    std::vector<ThresholdRow*> old = rows_;
    bool changed = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Ids may repeat, so a key also counts the earlier records with the same id: ids A, B, A
        // give (A, 0), (B, 0), (A, 1). Without the count two rows would have equal keys.
        int occurrence = 0;
        for (std::size_t j = 0; j < i; ++j) occurrence += records[j].id == records[i].id;
        const ThresholdRow::Key key{records[i].id, occurrence};
        auto it = std::find_if(old.begin(), old.end(), [&](auto* r) { return r->key() == key; });
        ThresholdRow* row = nullptr;
        if (it != old.end()) {
            row = *it;
            // A claimed row leaves old; what is left there after the loop has no record any more.
            old.erase(it);
        } else {
            row = new ThresholdRow(services_, key, this);
            changed = true;
        }
        // Kept rows need it too: their record's values or the number of records may have changed.
        row->update(records[i], records.size());
        kept.push_back(row);
    }
    // Removed later, not now: the store may still be telling the row's block of this change.
    for (auto* row : old) {
        row->retire();
        row->hide();
        rowsLayout_->removeWidget(row);
        row->deleteLater();
        changed = true;
    }
    // The second test catches a pure reorder. addWidget() appends, so the rows all come out first
    // and go back in record order; a plain edit of a record leaves the layout alone.
    if (changed || kept != rows_) {
        for (auto* row : kept) rowsLayout_->removeWidget(row);
        for (auto* row : kept) {
            rowsLayout_->addWidget(row);
            row->setVisible(true);  // at once, also in a tab on screen
        }
        rows_ = std::move(kept);
        PageUpkeep::of(this)->refreshNow();
    }
    // Shown up to nine records. Adding the tenth hides it, which is why addThreshold() checks that
    // it is visible before revealing it.
    add_->setVisible(records.size() <= maxRecordsForAdding);
}

}  // namespace bellwick

#pragma once

#include <QString>
#include <vector>

#include "settings/BatteryThreshold.h"
#include "ui/tabs/TriggerTab.h"

class QPushButton;
class QVBoxLayout;

namespace bellwick {

class ThresholdRow;

// The battery trigger group: the charger's two events, fully charged, and the user's list of
// battery thresholds, whose rows come and go with the records without rebuilding the tab.
class BatteryTab final : public TriggerTab {
    Q_OBJECT

  public:
    static constexpr std::size_t maxRecordsForAdding = 9;

    BatteryTab(UiServices& services, QWidget* parent);

    const std::vector<ThresholdRow*>& thresholdRows() const { return rows_; }
    QPushButton& addThresholdButton() { return *add_; }

    // The percentage "Add Threshold" gives: the smallest of 1…99 no record uses, else 50.
    static std::int64_t freePercentage(const std::vector<BatteryThreshold>& records);

  private:
    void syncRows();
    void addThreshold();

    QVBoxLayout* rowsLayout_;
    QPushButton* add_;
    std::vector<ThresholdRow*> rows_;
    Subscription subscription_;
};

}  // namespace bellwick

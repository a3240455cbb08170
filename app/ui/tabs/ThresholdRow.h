#pragma once

#include <QWidget>
#include <string>

#include "qt/UiServices.h"
#include "settings/BatteryThreshold.h"

class QCheckBox;
class QToolButton;

namespace bellwick {

class PercentageStepper;
class SoundSelectionBlock;

// One battery threshold: its switch, a stepper that shows its percentage, a delete button, and
// while it is on, its sound block. Keyed by the record's id (and which of the records with that id
// it is, should a hand-edited file repeat one), so a new percentage keeps the row and its block.
class ThresholdRow final : public QWidget {
    Q_OBJECT

  public:
    struct Key {
        Uuid id;
        int occurrence = 0;
        bool operator==(const Key&) const = default;
    };

    ThresholdRow(UiServices& services, Key key, QWidget* parent);

    const Key& key() const { return key_; }
    // Shows the record as the store holds it now.
    void update(const BatteryThreshold& record, std::size_t recordCount);
    void retire();

    QCheckBox& toggle() { return *toggle_; }
    PercentageStepper& stepper() { return *stepper_; }
    QToolButton& deleteButton() { return *delete_; }
    SoundSelectionBlock& block() { return *block_; }

    static QString percentageText(std::int64_t percentage);

  private:
    template <typename Change>
    void edit(Change change);
    void remove();

    UiServices& services_;
    Key key_;
    QCheckBox* toggle_;
    PercentageStepper* stepper_;
    QToolButton* delete_;
    SoundSelectionBlock* block_;
    bool syncing_ = false;
    bool retired_ = false;
};

}  // namespace bellwick

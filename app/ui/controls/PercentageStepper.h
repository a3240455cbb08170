#pragma once

#include <QSpinBox>
#include <cstdint>
#include <optional>

namespace bellwick {

// A stepper over 1 % to 99 % that shows its number ("20%") in monospaced digits, as wide as its
// widest number needs under the current style and font. A value from outside the range (a
// hand-edited file) is shown as it is; the first step or edit starts from the nearest end.
// Typing commits on Return or on leaving the field, not at every digit.
class PercentageStepper final : public QSpinBox {
    Q_OBJECT

  public:
    static constexpr int lowest = 1, highest = 99;

    explicit PercentageStepper(QWidget* parent = nullptr);

    // Shows a percentage without telling anyone.
    void showPercentage(std::int64_t percentage);

    void stepBy(int steps) override;

  protected:
    QString textFromValue(int value) const override;

  private:
    // The user acts on a value from outside the range: from now on the stepper's own one counts.
    // Returns the value it held. (The width is measured again once the text is the stepper's:
    // doing it while the user types would reset what they typed.)
    int takeOver();
    void remeasure();

    std::optional<std::int64_t> outside_;
    std::optional<int> typedOver_;
};

}  // namespace bellwick

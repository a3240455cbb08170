#include "ui/controls/PercentageStepper.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace bellwick {

PercentageStepper::PercentageStepper(QWidget* parent) : QSpinBox(parent) {
    setRange(lowest, highest);
    setSingleStep(1);
    setSuffix(QStringLiteral("%"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(font().pointSizeF());
    setFont(digits);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (outside_) typedOver_ = takeOver();
    });
    // A number typed over a hand-edited value is the value, even the one the stepper held.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        if (typedOver_ && value() == *typedOver_) emit valueChanged(value());
        typedOver_.reset();
    });
}

void PercentageStepper::showPercentage(std::int64_t percentage) {
    const QSignalBlocker quiet(this);
    const int inside = int(std::clamp<std::int64_t>(percentage, lowest, highest));
    std::optional<std::int64_t> outside;
    if (percentage != inside) outside = percentage;
    const bool measure = outside != outside_;
    outside_ = outside;
    typedOver_.reset();
    setValue(inside);
    if (measure) remeasure();
}

void PercentageStepper::stepBy(int steps) {
    if (!outside_) {
        QSpinBox::stepBy(steps);
        return;
    }
    const int held = takeOver();
    remeasure();
    QSpinBox::stepBy(steps);
    // Stepping up from 150 % stays at 99 %, which is now what the record must say.
    if (value() == held) emit valueChanged(value());
}

QString PercentageStepper::textFromValue(int value) const {
    return QString::number(outside_ ? *outside_ : value);
}

int PercentageStepper::takeOver() {
    outside_.reset();
    return value();
}

void PercentageStepper::remeasure() {
    // Setting the suffix again redraws the text and measures the widest number again.
    setSuffix(suffix());
}

}  // namespace bellwick

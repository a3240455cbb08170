/*
 * Ties a stored number to a slider in both directions. Moving the slider writes to the setting,
 * and the setting's subscription calls show(), which updates the text and the slider. The syncing_
 * flag keeps that second path from writing back.
 */
#include "ui/controls/SliderRow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace bellwick {

SliderRow::SliderRow(const QString& label, Setting<double>& setting, Scale scale, QWidget* parent)
    : QWidget(parent),
      setting_(setting),
      scale_(scale),
      slider_(new QSlider(Qt::Horizontal, this)),
      value_(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, this);
    text->setBuddy(slider_);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addWidget(slider_, 1, Qt::AlignVCenter);
    row->addWidget(value_, 0, Qt::AlignVCenter);

    // Positions are whole steps: 50–100 by 5 is 0…10.
    slider_->setRange(0, (scale_.maximum - scale_.minimum) / scale_.step);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setTickPosition(QSlider::NoTicks);
    slider_->setAccessibleName(label);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(font().pointSizeF());
    value_->setFont(digits);
    value_->setFixedWidth(scale_.valueWidth);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (syncing_) return;
        // Turns a position back into a value: from 50 by 5, position 3 is 65.
        const double value = scale_.minimum + position * scale_.step;
        if (value != setting_.get()) setting_ = value;
    });
    subscription_ = setting_.subscribe([this](const double& value) { show(value); });
    show(setting_.get());
}

QString SliderRow::valueText(double value, const char* unit) {
    // A long long ends a little above 9.2e18, and casting NaN or a larger number to it is
    // undefined, so such values become a dash.
    if (!std::isfinite(value) || std::fabs(value) > 9e18) return QStringLiteral("\u2014");
    return QString::number(static_cast<long long>(std::trunc(value))) + QString::fromLatin1(unit);
}

void SliderRow::show(double value) {
    value_->setText(valueText(value, scale_.unit));
    slider_->setAccessibleDescription(value_->text());
    // A hand-edited value off the steps keeps its text; the slider shows the nearest step.
    syncing_ = true;
    // On a scale of 50 to 100 by 5, a stored 72 gives 22 / 5 = 4.4 and so position 4. The text
    // still says 72, and the flag stops the slider from storing 70. A value that is not finite
    // leaves the slider where it was.
    if (std::isfinite(value))
        slider_->setValue(int(std::lround(
            (std::clamp(value, double(scale_.minimum), double(scale_.maximum)) - scale_.minimum) /
            scale_.step)));
    syncing_ = false;
}

}  // namespace bellwick

/*
 * Keeps a slider, a text and a stored number in step. A move of the slider turns its position into
 * a stored value and writes it to the setting; the setting's notice then runs show(), which sets
 * the text and the slider. Both public constructors arrange the widgets first and then call
 * connectSetting(), which does the rest. A flag keeps show() from writing back what it has just
 * read.
 */
#include "ui/controls/SliderRow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <cmath>

#include "ui/controls/PickerRow.h"
#include "ui/controls/SymbolView.h"

namespace bellwick {
namespace {

constexpr int endSymbolSize = 16;
// Enough to lift 28.999999999999996 to 29, yet far too little to lift 28.9, which is still cut to
// 28.
constexpr double wholeSlack = 1e-9;

// Cut toward zero, allowing for the binary fractions' shortfall.
double wholePart(double value) { return std::trunc(value + std::copysign(wholeSlack, value)); }

QHBoxLayout* rowLayout(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

SliderRow::SliderRow(Setting<double>& setting, Scale scale, QWidget* parent)
    : QWidget(parent),
      setting_(setting),
      scale_(scale),
      slider_(new QSlider(Qt::Horizontal, this)),
      value_(new QLabel(this)) {}

SliderRow::SliderRow(const QString& label, Setting<double>& setting, Scale scale, QWidget* parent)
    : SliderRow(setting, scale, parent) {
    auto* row = rowLayout(this);
    // In the same column as the pickers' labels, so the sliders of a tab line up.
    row->addWidget(PickerRow::label(label, slider_, this), 0, Qt::AlignVCenter);
    row->addWidget(slider_, 1, Qt::AlignVCenter);
    row->addWidget(value_, 0, Qt::AlignVCenter);
    connectSetting(label);
}

SliderRow::SliderRow(End leading, const QString& name, End trailing, Setting<double>& setting,
                     Scale scale, QWidget* parent)
    : SliderRow(setting, scale, parent) {
    auto* row = rowLayout(this);
    auto addEnd = [&](const End& end) {
        // With no name the symbol is left out too, and the slider takes its room.
        if (!end.name) return;
        row->addWidget(
            new SymbolView(end.symbol, endSymbolSize, QString::fromLatin1(end.name), this), 0,
            Qt::AlignVCenter);
    };
    addEnd(leading);
    row->addWidget(slider_, 1, Qt::AlignVCenter);
    addEnd(trailing);
    row->addWidget(value_, 0, Qt::AlignVCenter);
    connectSetting(name);
}

void SliderRow::connectSetting(const QString& name) {
    // Positions are whole steps: 50–100 by 5 is 0…10.
    slider_->setRange(scale_.firstPosition,
                      scale_.firstPosition + (scale_.maximum - scale_.minimum) / scale_.step);
    slider_->setSingleStep(1);
    slider_->setPageStep(scale_.pageStep);
    slider_->setTickPosition(QSlider::NoTicks);
    slider_->setAccessibleName(name);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(font().pointSizeF());
    value_->setFont(digits);
    value_->setFixedWidth(scale_.valueWidth);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Connected after setRange(), which can itself move the slider: a first position of 1 pushes
    // it up from 0, and that must not be stored.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (syncing_) return;
        // With a minimum of 50, a step of 5, a factor of 100 and a first position of 0, position 3
        // gives (50 + 15) / 100 = 0.65.
        const double value =
            (scale_.minimum + (position - scale_.firstPosition) * scale_.step) / scale_.factor;
        if (value != setting_.get()) setting_ = value;
    });
    subscription_ = setting_.subscribe([this](const double& value) { show(value); });
    show(setting_.get());
}

QString SliderRow::valueText(double value, const char* unit) {
    // The limit lies just under the largest long long, about 9.22e18; converting a larger number,
    // an infinity or NaN would be undefined.
    if (!std::isfinite(value) || std::fabs(value) > 9e18) return QStringLiteral("\u2014");
    return QString::number(static_cast<long long>(wholePart(value))) + QString::fromLatin1(unit);
}

void SliderRow::show(double value) {
    // From here on the number is in the unit shown, as are the minimum, maximum and step it is
    // compared with.
    const double shown = value * scale_.factor;
    value_->setText(valueText(shown, scale_.unit));
    slider_->setAccessibleDescription(value_->text());
    // A hand-edited value off the steps keeps its text; the slider shows the nearest step.
    syncing_ = true;
    // From 50 to 100 by 5, a shown 63 is 13 / 5 = 2.6 steps up and lands on position 3, while 120
    // is first held to 100 and lands on 10. Infinity and NaN have no position, so the slider stays
    // where it was. Were syncing_ not set, showing 63 would store 65.
    if (std::isfinite(shown))
        slider_->setValue(scale_.firstPosition +
                          int(std::lround((std::clamp(wholePart(shown), double(scale_.minimum),
                                                      double(scale_.maximum)) -
                                           scale_.minimum) /
                                          scale_.step)));
    syncing_ = false;
}

}  // namespace bellwick

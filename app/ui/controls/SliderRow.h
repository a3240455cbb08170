#pragma once

#include <QWidget>

#include "settings/Setting.h"

class QLabel;
class QSlider;

namespace bellwick {

// A number of the store on a slider that moves in whole steps: the label, the slider and the
// value (cut to a whole number) with its unit, right-aligned in a fixed width.
class SliderRow final : public QWidget {
    Q_OBJECT

  public:
    struct Scale {
        int minimum;
        int maximum;
        int step;
        const char* unit;  // after the number: "%", "s", "ms"
        int valueWidth;    // of the value text
    };

    SliderRow(const QString& label, Setting<double>& setting, Scale scale, QWidget* parent);

    QSlider& slider() { return *slider_; }
    QLabel& valueText() { return *value_; }
    static QString valueText(double value, const char* unit);

  private:
    void show(double value);

    Setting<double>& setting_;
    Scale scale_;
    QSlider* slider_;
    QLabel* value_;
    bool syncing_ = false;
    Subscription subscription_;
};

}  // namespace bellwick

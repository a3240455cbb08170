#pragma once

#include <QWidget>
#include <string_view>

#include "settings/Setting.h"

class QLabel;
class QSlider;

namespace bellwick {

// A number of the store on a slider that moves in whole steps: before it a label (or a symbol
// at each end), after it the value cut to a whole number with its unit, right-aligned in a
// fixed width. The slider stands at the step nearest to the number shown.
class SliderRow final : public QWidget {
    Q_OBJECT

  public:
    struct Scale {
        int minimum;  // in the unit shown
        int maximum;
        int step;
        const char* unit;  // after the number: "%", "s", "ms"
        int valueWidth;    // of the value text
        int pageStep = 1;  // in steps
        // The number shown for one of the stored unit: 100 for a fraction shown in percent.
        double factor = 1;
        // The slider's position at the minimum; the positions count steps from there.
        int firstPosition = 0;
    };
    // A symbol at one end of the slider; an empty name is none.
    struct End {
        std::string_view symbol;
        const char* name = nullptr;  // what a screen reader says for it
    };

    // With the label in the same column as the pickers' labels.
    SliderRow(const QString& label, Setting<double>& setting, Scale scale, QWidget* parent);
    // With a symbol at each end instead; `name` is the slider's.
    SliderRow(End leading, const QString& name, End trailing, Setting<double>& setting, Scale scale,
              QWidget* parent);

    QSlider& slider() { return *slider_; }
    QLabel& valueText() { return *value_; }
    // The number cut toward zero (a product such as 0.29 × 100 = 28.999… still counts as the 29
    // it stands for) and the unit; a dash for what is no number.
    static QString valueText(double value, const char* unit);

  private:
    SliderRow(Setting<double>& setting, Scale scale, QWidget* parent);
    void connectSetting(const QString& name);
    void show(double value);

    Setting<double>& setting_;
    Scale scale_;
    QSlider* slider_;
    QLabel* value_;
    bool syncing_ = false;
    Subscription subscription_;
};

}  // namespace bellwick

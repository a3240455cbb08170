/*
 * Keeps a check box and a boolean setting in step.
 */
#include "ui/controls/BoundCheckBox.h"

namespace bellwick {

BoundCheckBox::BoundCheckBox(const QString& text, Setting<bool>& setting, QWidget* parent)
    : QCheckBox(text, parent) {
    setChecked(setting.get());
    setAccessibleName(text);
    connect(this, &QCheckBox::toggled, this, [&setting](bool on) {
        if (on != setting.get()) setting = on;
    });
    // After a click the box already has this state, so toggled() stays silent and the loop ends.
    subscription_ = setting.subscribe([this](const bool& on) { setChecked(on); });
}

}  // namespace bellwick

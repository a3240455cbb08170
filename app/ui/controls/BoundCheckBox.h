#pragma once

#include <QCheckBox>

#include "settings/Setting.h"

namespace bellwick {

// A toggle bound to a switch of the store: a click writes it at once, and a write from
// elsewhere moves the box. Widgets that follow the switch listen to toggled().
class BoundCheckBox final : public QCheckBox {
    Q_OBJECT

  public:
    BoundCheckBox(const QString& text, Setting<bool>& setting, QWidget* parent);

  private:
    Subscription subscription_;
};

}  // namespace bellwick

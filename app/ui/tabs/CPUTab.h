#pragma once

#include "ui/tabs/TriggerTab.h"

namespace bellwick {

// The CPU trigger: how high and how long, and what it plays (it has no switch of its own).
class CPUTab final : public TriggerTab {
    Q_OBJECT

  public:
    CPUTab(UiServices& services, QWidget* parent);
};

}  // namespace bellwick

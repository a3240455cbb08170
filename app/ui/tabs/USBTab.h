#pragma once

#include "ui/tabs/TriggerTab.h"

namespace bellwick {

// The USB trigger group: a device plugged in, a device unplugged.
class USBTab final : public TriggerTab {
    Q_OBJECT

  public:
    USBTab(UiServices& services, QWidget* parent);
};

}  // namespace bellwick

#pragma once

#include "ui/tabs/TriggerTab.h"

namespace bellwick {

// The Wi-Fi trigger group: connect, disconnect, and latency spikes with the probe's settings.
class WiFiTab final : public TriggerTab {
    Q_OBJECT

  public:
    WiFiTab(UiServices& services, QWidget* parent);
};

}  // namespace bellwick

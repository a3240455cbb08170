#pragma once

#include "qt/Alerts.h"

namespace bellwick {

// Bellwick is updated by the package manager that installed it; "Check for Updates…" says so.
class UpdateController {
  public:
    explicit UpdateController(AlertPresenter& alerts);

    void checkForUpdates();

    static Alert checkForUpdatesAlert();

  private:
    AlertPresenter& alerts_;
};

}  // namespace bellwick

#pragma once

#include "qt/Alerts.h"

namespace bellwick {

// Bellwick is updated by the package manager that installed it; "Check for Updates…" says so.
class UpdateController {
  public:
    explicit UpdateController(AlertPresenter& alerts);

    bool isStarted() const { return started_; }
    void checkForUpdates();

    static Alert checkForUpdatesAlert();

  private:
    AlertPresenter& alerts_;
    bool started_ = false;
};

}  // namespace bellwick

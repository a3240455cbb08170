#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/AppPresence.h"

namespace bellwick {

// Dock presence on a Linux desktop: the settings window has a taskbar entry when the policy is
// regular and none when it is accessory; activating raises and focuses the window when open.
class QtAppPresence final : public QObject, public AppPresence {
  public:
    void setActivationPolicy(ActivationPolicy policy) override;
    void activate() override;

    // The window whose taskbar entry follows the policy; it keeps following from now on.
    void attachSettingsWindow(QWidget* window);

    ActivationPolicy policy() const { return policy_; }
    bool skipsTaskbar() const { return policy_ == ActivationPolicy::accessory; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyToMappedWindow();

    ActivationPolicy policy_ = ActivationPolicy::accessory;
    QPointer<QWidget> window_;
};

}  // namespace bellwick

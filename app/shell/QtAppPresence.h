#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/AppPresence.h"

namespace bellwick {

// Taskbar presence on a Linux desktop: the settings window has a taskbar entry when shown and
// none when hidden; activating raises and focuses the window when open.
class QtAppPresence final : public QObject, public AppPresence {
  public:
    void setTaskbarPresence(TaskbarPresence presence) override;
    void activate() override;

    // The window whose taskbar entry follows the presence; it keeps following from now on.
    void attachSettingsWindow(QWidget* window);

    TaskbarPresence presence() const { return presence_; }
    bool skipsTaskbar() const { return presence_ == TaskbarPresence::hidden; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyToMappedWindow();

    TaskbarPresence presence_ = TaskbarPresence::hidden;
    QPointer<QWidget> window_;
};

}  // namespace bellwick

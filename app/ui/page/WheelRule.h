#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>

#include "platform/MainQueue.h"

class QScrollArea;
class QWidget;

namespace bellwick {

// Scroll the page first: the wheel over a list, a code box, a pop-up, a stepper or a slider
// inside a scrolling page moves the page, so a page scrolled past them never gets stuck on
// one. The control takes the wheel itself once it has the keyboard focus, or once the pointer
// has rested on it for a moment (a wheel that scrolled the page does not count as resting:
// the control only just came under the pointer).
class WheelRule final : public QObject {
  public:
    static constexpr Duration restTime = std::chrono::milliseconds(600);

    WheelRule(QScrollArea& page, MainQueue& queue);

    // The control that would take a wheel turned over `widget`, or null for the page.
    QWidget* controlAt(QWidget* widget) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watch(QObject* object);
    void restOn(QWidget* control);

    QScrollArea& page_;
    MainQueue& queue_;
    QPointer<QWidget> restingOn_;
    bool rested_ = false;
    TaskHandle rest_;
};

}  // namespace bellwick

#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bellwick {

struct Alert {
    std::string id;  // the dialog's object name, so tests and accessibility tools can find it
    std::string message;
    std::string informativeText;
    std::vector<std::string> buttons{"OK"};  // the first is the default, the last answers Escape
    bool warning = true;
};

// Shows modal alerts and tells which button ended them.
class AlertPresenter {
  public:
    virtual ~AlertPresenter() = default;
    virtual std::size_t run(const Alert& alert) = 0;
};

// Modal QMessageBox. The window title repeats the message: X11 dialogs have no other place
// where a window list or screen reader can read it.
class MessageBoxAlerts final : public AlertPresenter {
  public:
    std::size_t run(const Alert& alert) override;
};

}  // namespace bellwick

#pragma once

#include <QMessageBox>
#include <QPushButton>

namespace bellwick {

// "Reset to Defaults?": a window-modal question on the settings window with a destructive
// "Reset" and a "Cancel" that is also the default and the Escape answer, so neither Return nor
// Esc deletes the user's sounds by accident.
class ResetConfirmation final : public QMessageBox {
  public:
    static constexpr const char* title = "Reset to Defaults?";
    static constexpr const char* message =
        "All settings will be restored to their defaults. Any custom audio files you added will "
        "be permanently deleted.";

    explicit ResetConfirmation(QWidget* parent);

    QPushButton& resetButton() { return *reset_; }
    QPushButton& cancelButton() { return *cancel_; }
    bool resetChosen() const { return clickedButton() == reset_; }

  private:
    QPushButton* reset_;
    QPushButton* cancel_;
};

}  // namespace bellwick

#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace bellwick {

// "Rename Sound": a window-modal sheet with the name field, "Cancel" and "Rename". "Rename"
// stays disabled while the name is blank; Esc cancels, Return renames.
class RenameSheet final : public QDialog {
  public:
    RenameSheet(const QString& name, QWidget* parent);

    QString text() const;
    QLineEdit& field() { return *field_; }
    QPushButton& renameButton() { return *rename_; }
    QPushButton& cancelButton() { return *cancel_; }

  private:
    QLineEdit* field_;
    QPushButton* cancel_;
    QPushButton* rename_;
};

}  // namespace bellwick

#include "ui/sheets/ResetConfirmation.h"

#include <QPushButton>

namespace bellwick {

ResetConfirmation::ResetConfirmation(QWidget* parent) : QMessageBox(parent) {
    setObjectName(QStringLiteral("resetConfirmation"));
    setWindowModality(Qt::WindowModal);
    setIcon(QMessageBox::Warning);
    // X11 dialogs show the title in their frame only: the text repeats it inside.
    setWindowTitle(QString::fromLatin1(title));
    setText(QString::fromLatin1(title));
    setInformativeText(QString::fromLatin1(message));
    reset_ = addButton(QStringLiteral("Reset"), QMessageBox::DestructiveRole);
    cancel_ = addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    setDefaultButton(cancel_);
    setEscapeButton(cancel_);
}

}  // namespace bellwick

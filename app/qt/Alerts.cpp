/*
 * Builds a message box from an alert, blocks in exec until it closes, and returns the index of the
 * chosen button in alert.buttons. The index follows the order of adding, whatever order the
 * platform's layout shows.
 */
#include "qt/Alerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "qt/DrawableText.h"

namespace bellwick {

std::size_t MessageBoxAlerts::run(const Alert& alert) {
    QMessageBox box;
    box.setObjectName(QString::fromStdString(alert.id));
    box.setIcon(alert.warning ? QMessageBox::Warning : QMessageBox::Information);
    // The title is drawn by the window manager from the same fonts.
    const QString message = drawableText(QString::fromStdString(alert.message));
    box.setWindowTitle(message);
    box.setText(message);
    box.setInformativeText(drawableText(QString::fromStdString(alert.informativeText)));
    std::vector<QPushButton*> buttons;
    for (const auto& title : alert.buttons) {
        auto role = buttons.empty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        buttons.push_back(box.addButton(QString::fromStdString(title), role));
    }
    // Guarantees one button, so front and back are valid and the last index below cannot wrap
    // round. An empty list thus returns 0.
    if (buttons.empty()) buttons.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(buttons.back());
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return i;
    return buttons.size() - 1;
}

}  // namespace bellwick

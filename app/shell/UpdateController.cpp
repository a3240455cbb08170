/*
 * Answers the update request with an alert that names the running version and points to the
 * package manager; nothing is looked up or downloaded.
 */
#include "shell/UpdateController.h"

#include "qt/Version.h"

namespace bellwick {

// The presenter is kept by reference and must outlive this object.
UpdateController::UpdateController(AlertPresenter& alerts) : alerts_(alerts) {}

Alert UpdateController::checkForUpdatesAlert() {
    Alert alert;
    alert.id = "alert.checkForUpdates";
    alert.message = "Bellwick " + std::string(version()) + " is running";
    alert.informativeText =
        "New versions of Bellwick come with the package you installed it from. Update that "
        "package with your system's software updater or package manager (for example "
        "\"sudo apt upgrade\").";
    alert.warning = false;
    return alert;
}

void UpdateController::checkForUpdates() { alerts_.run(checkForUpdatesAlert()); }

}  // namespace bellwick

/*
 * Gives the USB tab its plug-in and unplug sections through addTrigger, so both show only while
 * the group switch bound to usbEnabled is on.
 */
#include "ui/tabs/USBTab.h"

#include "settings/SettingsStore.h"

namespace bellwick {

USBTab::USBTab(UiServices& services, QWidget* parent)
    : TriggerTab(services, QStringLiteral("Enable USB Trigger"), services.store.usbEnabled,
                 parent) {
    setObjectName(QStringLiteral("usbTab"));
    // The first argument is the default sound's key.
    addTrigger("usb_plug", {QStringLiteral("USB Plugged In"), QStringLiteral("Enabled"),
                            QStringLiteral("Plug-in sounds"), QStringLiteral("Sound")});
    addTrigger("usb_unplug", {QStringLiteral("USB Unplugged"), QStringLiteral("Enabled"),
                              QStringLiteral("Unplug sounds"), QStringLiteral("Sound")});
    finish();
}

}  // namespace bellwick

/*
 * Gives the Wi-Fi tab its connect, disconnect and latency spike sections, which hide while the
 * group switch bound to wifiEnabled is off. The spike section also carries two sliders bound to
 * the probe's settings in the store.
 */
#include "ui/tabs/WiFiTab.h"

#include <QVBoxLayout>

#include "settings/SettingsStore.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/SliderRow.h"

namespace bellwick {

WiFiTab::WiFiTab(UiServices& services, QWidget* parent)
    : TriggerTab(services, QStringLiteral("Enable WiFi Trigger"), services.store.wifiEnabled,
                 parent) {
    setObjectName(QStringLiteral("wifiTab"));
    addTrigger("wifi_connect", {QStringLiteral("Connect"), QStringLiteral("Reconnect sound"),
                                QStringLiteral("Reconnect sounds"), QStringLiteral("Sound")});
    addTrigger("wifi_drop", {QStringLiteral("Disconnect"), QStringLiteral("Disconnect sound"),
                             QStringLiteral("Disconnect sounds"), QStringLiteral("Sound")});
    // Keeps the returned section, since the sliders below join its rows and so hide with it.
    auto* latency = addTrigger(
        "wifi_spike", {QStringLiteral("Latency Spike"), QStringLiteral("Latency spike sound"),
                       QStringLiteral("Latency spike sounds"), QStringLiteral("Sound")});
    // The probe's settings stay at hand while the spike sound is off.
    auto& rows = latency->section().rows();
    // Runs from 50 to 2000 in milliseconds, the unit the setting stores.
    rows.addWidget(new SliderRow(QStringLiteral("Spike threshold"),
                                 services.store.wifiLatencyThresholdMs, {50, 2000, 50, "ms", 55},
                                 &latency->section()));
    // This setting is in whole seconds, 5 to 60, unlike the threshold above.
    rows.addWidget(new SliderRow(QStringLiteral("Ping interval"),
                                 services.store.wifiPingIntervalSeconds, {5, 60, 5, "s", 40},
                                 &latency->section()));
    finish();
}

}  // namespace bellwick

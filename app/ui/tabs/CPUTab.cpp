/*
 * Lays out the CPU trigger's page: two sliders tied to the store's usage threshold and duration,
 * followed by the trigger's sound block, with finish called after the last section is in place.
 */
#include "ui/tabs/CPUTab.h"

#include <QVBoxLayout>

#include "settings/SettingsStore.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/SliderRow.h"

namespace bellwick {

CPUTab::CPUTab(UiServices& services, QWidget* parent)
    : TriggerTab(services, QStringLiteral("Enable CPU Trigger"), services.store.cpuEnabled,
                 parent) {
    setObjectName(QStringLiteral("cpuTab"));
    auto* thresholds = new FormSection(QStringLiteral("Thresholds"), this);
    thresholds->rows().addWidget(new SliderRow(QStringLiteral("CPU usage above"),
                                               services.store.cpuThresholdPercent,
                                               {50, 100, 5, "%", 40}, thresholds));
    thresholds->rows().addWidget(new SliderRow(QStringLiteral("Sustained for"),
                                               services.store.cpuSustainedSeconds,
                                               {5, 60, 5, "s", 40}, thresholds));
    addGroupSection(thresholds);
    // The empty second text stands where the battery triggers pass "Enabled": the switch for the
    // whole tab is the one that turns this trigger on.
    addTrigger("cpu_throttle", {QStringLiteral("Sound"), QString(), QStringLiteral("CPU sounds"),
                                QStringLiteral("CPU struggling")});
    finish();
}

}  // namespace bellwick

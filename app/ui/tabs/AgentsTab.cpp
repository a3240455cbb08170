/*
 * Lays out the agents page and drives its visits. The constructor adds the alerts, one panel per
 * agent row, the project name switch, the remote hosts and a closing note. When the program shows
 * the tab, each panel's appeared() runs and the hosts refresh. Panels report failures through a
 * callback to showError(), which queues an alert.
 */
#include "ui/tabs/AgentsTab.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "agents/AgentInstallers.h"
#include "platform/Defaults.h"
#include "qt/Alerts.h"
#include "ui/controls/AfterPaint.h"
#include "ui/controls/BoundCheckBox.h"
#include "ui/controls/FormSection.h"
#include "ui/controls/SymbolLabel.h"
#include "ui/tabs/AgentAlertsSection.h"
#include "ui/tabs/AgentPanel.h"
#include "ui/tabs/RemoteHostsSection.h"

namespace bellwick {

AgentsTab::AgentsTab(UiServices& services, QWidget* parent)
    : TabPage(services.mainQueue, parent), services_(services) {
    setObjectName(QStringLiteral("agentsTab"));
    alerts_ = new AgentAlertsSection(services_.store);
    addSection(alerts_);
    // Panels keep a reference to their row, so the rows must outlive the tab. Their sections land
    // on the page in row order.
    for (const AgentRow& row : services_.agents.rows())
        panels_.push_back(
            new AgentPanel(row, services_, *this, [this](const std::string& d) { showError(d); }));
    addSection(spokenNameSection());
    remoteHosts_ = new RemoteHostsSection(services_);
    addSection(remoteHosts_);
    auto* more = new FormSection(QStringLiteral("More agents"));
    more->rows().addWidget(new SymbolLabel(
        "clock", QStringLiteral("Cursor support is coming soon."), std::nullopt, &more->box()));
    addSection(more);
}

QWidget* AgentsTab::spokenNameSection() {
    auto* section = new FormSection(QStringLiteral("Project names"));
    sayProjectName_ = new BoundCheckBox(QStringLiteral("Say the project's name after the sound"),
                                        services_.store.sayProjectName, &section->box());
    section->rows().addWidget(sayProjectName_);
    section->setFooter(QStringLiteral(
        "After an agent's sound, Bellwick says the name of the folder the agent works in, and "
        "the machine's name when it works on another one."));
    return section;
}

void AgentsTab::showEvent(QShowEvent* event) {
    TabPage::showEvent(event);
    // A window coming back from the taskbar is no new visit.
    if (event->spontaneous()) return;
    // Written once, and after the tab is on screen: each write of the defaults file waits for
    // the disk.
    if (!services_.defaults.get<bool>(seenKey).value_or(false))
        afterPendingPaint(this, [this] {
            // Asked again: a second visit before the paint can have queued this twice, and the
            // first run has then written it.
            if (!services_.defaults.get<bool>(seenKey).value_or(false))
                services_.defaults.set(std::string(seenKey), true);
        });
    // These run inside the show event, so an installer that fails here depends on showError()
    // putting its alert off.
    for (AgentPanel* panel : panels_) panel->appeared();
    remoteHosts_->refresh();
}

void AgentsTab::showError(const std::string& description) {
    Alert alert;
    alert.id = "alert.agentSettingsUpdate";
    alert.message = alertMessage;
    alert.informativeText = description;
    // Not from inside a show event or a click handler's stack: the alert runs its own loop.
    QPointer<AgentsTab> self(this);
    // The alert is captured by value, as the caller's description may be gone by the time the
    // event loop gets here.
    QMetaObject::invokeMethod(
        this,
        [self, alert] {
            if (self) self->services_.alerts.run(alert);
        },
        Qt::QueuedConnection);
}

}  // namespace bellwick

/*
 * Fills a form section with two check boxes, each bound to its own setting in the store, and a
 * small note under the second. The boxes are handed their setting when made, so nothing here
 * copies values back and forth.
 */
#include "ui/tabs/AgentAlertsSection.h"

#include <QVBoxLayout>

#include "ui/controls/BoundCheckBox.h"
#include "ui/controls/TextStyle.h"
#include "ui/controls/WrappingLabel.h"

namespace bellwick {

AgentAlertsSection::AgentAlertsSection(SettingsStore& store, QWidget* parent)
    : FormSection(QStringLiteral("All agents"), parent) {
    setObjectName(QStringLiteral("agentAlerts"));
    notices_ = new BoundCheckBox(QStringLiteral("Show a notification"),
                                 store.showAgentNotifications, &box());
    notices_->setAccessibleDescription(
        QStringLiteral("A desktop notification with the project and the agent's message"));
    rows().addWidget(notices_);

    reminders_ = new BoundCheckBox(QStringLiteral("Remind me when an agent has waited a minute"),
                                   store.remindWhenAgentWaits, &box());
    // One text serves twice, as the box's accessible description and as the caption below it, so
    // the two can't drift apart.
    const QString note = QString::fromUtf8(reminderNote);
    reminders_->setAccessibleDescription(note);
    rows().addWidget(reminders_);
    auto* caption = new WrappingLabel(note, &box());
    caption->setFont(TextStyle::caption(caption));
    TextStyle::secondary(caption);
    rows().addWidget(caption);
}

}  // namespace bellwick

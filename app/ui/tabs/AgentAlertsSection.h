#pragma once

#include "settings/SettingsStore.h"
#include "ui/controls/FormSection.h"

namespace bellwick {

class BoundCheckBox;

// What every agent's events do beside their sounds: a desktop notice, and whether an agent's
// reminder that it still waits sounds.
class AgentAlertsSection final : public FormSection {
    Q_OBJECT

  public:
    static constexpr const char* reminderNote =
        "A finished agent left unanswered asks again after a minute; its sound plays once.";

    explicit AgentAlertsSection(SettingsStore& store, QWidget* parent = nullptr);

    BoundCheckBox& notices() { return *notices_; }
    BoundCheckBox& reminders() { return *reminders_; }

  private:
    BoundCheckBox* notices_;
    BoundCheckBox* reminders_;
};

}  // namespace bellwick

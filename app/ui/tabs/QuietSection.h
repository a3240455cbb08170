#pragma once

#include <QCheckBox>
#include <QTimeEdit>

#include "settings/Setting.h"
#include "ui/controls/FormSection.h"

namespace bellwick {

class SettingsStore;

// The General tab's "Quiet" section: when sounds hold back besides the mute. Do Not Disturb
// and quiet hours, each with its exception for an agent that needs the user, and the agent's
// terminal in front.
class QuietSection final : public FormSection {
  public:
    QuietSection(SettingsStore& store, QWidget* parent = nullptr);

    QCheckBox& doNotDisturbToggle() { return *doNotDisturb_; }
    QCheckBox& doNotDisturbException() { return *doNotDisturbException_; }
    QCheckBox& quietHoursToggle() { return *quietHours_; }
    QTimeEdit& quietHoursFrom() { return *from_; }
    QTimeEdit& quietHoursTo() { return *to_; }
    QCheckBox& quietHoursException() { return *quietHoursException_; }
    QCheckBox& agentInFrontToggle() { return *agentInFront_; }

  private:
    QCheckBox* toggle(const QString& text, Setting<bool>& setting, std::string_view symbol);
    QCheckBox* exception(Setting<bool>& setting);
    QWidget* hoursRow();
    void refresh();

    SettingsStore& store_;
    QCheckBox* doNotDisturb_ = nullptr;
    QCheckBox* doNotDisturbException_ = nullptr;
    QCheckBox* quietHours_ = nullptr;
    QWidget* hours_ = nullptr;
    QTimeEdit* from_ = nullptr;
    QTimeEdit* to_ = nullptr;
    QCheckBox* quietHoursException_ = nullptr;
    QCheckBox* agentInFront_ = nullptr;
    Subscription storeObservation_;
};

}  // namespace bellwick

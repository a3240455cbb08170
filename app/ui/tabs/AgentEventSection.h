#pragma once

#include "settings/Setting.h"
#include "ui/controls/FormSection.h"

class QCheckBox;
class QPushButton;

namespace bellwick {

struct AgentEventRow;
struct TriggerRow;
struct UiServices;

// One event of an agent: "Enabled", and while it is on the event's sound block and "Test".
class AgentEventSection final : public FormSection {
  public:
    AgentEventSection(const AgentEventRow& event, UiServices& services, QWidget* parent = nullptr);

    QCheckBox& enabled() { return *enabled_; }
    QWidget& block() { return *block_; }
    QPushButton& testButton() { return *test_; }

  private:
    void refresh();

    const TriggerRow& trigger_;
    UiServices& services_;
    QCheckBox* enabled_;
    QWidget* block_;
    QPushButton* test_;
    Subscription observation_;
};

}  // namespace bellwick

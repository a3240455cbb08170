#pragma once

#include "settings/Setting.h"
#include "ui/controls/FormSection.h"

class QCheckBox;
class QPushButton;

namespace bellwick {

class SoundSelectionBlock;
struct AgentEvent;
struct TriggerRow;
struct UiServices;

// One event of an agent: "Enabled", and while it is on the event's sound block and "Test".
class AgentEventSection final : public FormSection {
  public:
    AgentEventSection(const AgentEvent& event, UiServices& services, QWidget* parent = nullptr);

    QCheckBox& enabled() { return *enabled_; }
    QWidget& block() { return *block_; }
    // The sound block, once the section has been shown with its switch on.
    SoundSelectionBlock* selection() const { return selection_; }
    QPushButton& testButton() { return *test_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void ensureBlock();

    const TriggerRow& trigger_;
    QString blockTitle_;
    UiServices& services_;
    QCheckBox* enabled_;
    QWidget* block_;
    SoundSelectionBlock* selection_ = nullptr;
    QPushButton* test_;
    Subscription observation_;
};

}  // namespace bellwick

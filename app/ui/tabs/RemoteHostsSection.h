#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "ui/controls/FormSection.h"

class QLabel;

namespace bellwick {

class SnippetBox;
struct UiServices;

// The Agents tab's "Remote hosts": each machine `bellwick remote add` set up, with its agents,
// whether its forwarding is in place and when it last spoke, and the command that adds one.
// It follows the hosts as they speak, and reads them afresh each time the tab is shown.
class RemoteHostsSection final : public FormSection {
  public:
    static constexpr const char* title = "Remote hosts";
    static constexpr const char* addCommand = "bellwick remote add HOST";

    explicit RemoteHostsSection(UiServices& services, QWidget* parent = nullptr);

    void refresh();
    // Each host's name, in the order they were added, with its state under it (the name's
    // accessible description too).
    const std::vector<QLabel*>& hostRows() const { return names_; }
    QLabel& stateOf(std::size_t row) { return *states_[row]; }
    SnippetBox& command() { return *command_; }

  private:
    UiServices& services_;
    QLabel* none_;
    std::vector<QWidget*> rows_;
    std::vector<QLabel*> names_;
    std::vector<QLabel*> states_;
    SnippetBox* command_;
    std::shared_ptr<void> spoke_;
};

}  // namespace bellwick

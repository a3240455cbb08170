#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "agents/AgentTable.h"
#include "settings/Setting.h"

class QCheckBox;
class QLabel;

namespace bellwick {

class AgentEventSection;
class AgentInstaller;
class FormSection;
class SnippetBox;
class SymbolLabel;
class TabPage;
struct UiServices;

// The sections of one agent on the Agents tab: its switch with the connection state, what gets
// written while it is off, its two events while it is on. They follow the store, so a switch
// made from the tray shows at once.
class AgentPanel final : public QObject {
  public:
    using ErrorSink = std::function<void(const std::string& description)>;

    AgentPanel(const AgentRow& row, UiServices& services, TabPage& page, ErrorSink showError);

    // The tab came on screen: bring the agent in line with its file where its row says so,
    // then read its state.
    void appeared();
    void switchTo(bool on);

    const AgentRow& row() const { return row_; }
    bool installed() const { return installed_; }
    QCheckBox& toggle() { return *toggle_; }
    SymbolLabel& connectedLabel() { return *connected_; }
    SymbolLabel* restartNote() { return restart_; }
    // Why only "done" is offered; none for an agent with a "needs you" event.
    QLabel* onlyDoneNote() { return onlyDone_; }
    FormSection& header() { return *header_; }
    FormSection& snippetSection() { return *snippetSection_; }
    SnippetBox& snippet() { return *snippet_; }
    AgentEventSection& event(int i) { return *events_[std::size_t(i)]; }
    int eventCount() const { return int(events_.size()); }

  private:
    void refresh();

    const AgentRow& row_;
    UiServices& services_;
    AgentInstaller& installer_;
    ErrorSink showError_;
    bool installed_ = false;
    bool refreshing_ = false;
    FormSection* header_;
    QCheckBox* toggle_;
    SymbolLabel* connected_;
    SymbolLabel* restart_ = nullptr;
    QLabel* onlyDone_ = nullptr;
    FormSection* snippetSection_;
    SnippetBox* snippet_;
    std::vector<AgentEventSection*> events_;
    Subscription observation_;
};

}  // namespace bellwick

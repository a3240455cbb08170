#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/TerminalFocus.h"
#include "platform/linux/focus/FrontWindow.h"
#include "platform/linux/focus/ProcessTree.h"
#include "platform/linux/focus/TmuxClients.h"

namespace bellwick {

// Whether the window of an agent's terminal is in front: the active window's process is one
// of the agent's forebears, or, for an agent in tmux, of the forebears of a client that shows
// the agent's pane. Asked only when a sound is weighed, never on a timer.
class LinuxTerminalFocus final : public TerminalFocus {
  public:
    // The desktop of this session, from its environment: sway's IPC where SWAYSOCK is set, X11
    // where DISPLAY is and the session is not Wayland's; elsewhere focus cannot be known.
    static std::unique_ptr<FrontWindow> frontWindowOf(
        const std::map<std::string, std::string>& environment);

    explicit LinuxTerminalFocus(std::unique_ptr<FrontWindow> front,
                                ProcessTree tree = ProcessTree(), TmuxClients tmux = TmuxClients());

    InFront inFront(const std::vector<int>& lineage) override;

  private:
    // The lineage as told, carried on through /proc from its last process that still runs.
    std::vector<int> completed(const std::vector<int>& lineage) const;
    bool inFrontThroughTmux(int front, const std::vector<int>& lineage);

    std::unique_ptr<FrontWindow> front_;
    ProcessTree tree_;
    TmuxClients tmux_;
};

}  // namespace bellwick

#pragma once

#include <vector>

namespace bellwick {

enum class InFront { yes, no, unknown };

// Whether the window that holds a process's terminal is the desktop's active window.
class TerminalFocus {
  public:
    virtual ~TerminalFocus() = default;
    // For the process that ran the hook tool, given with its forebears as far as they are known
    // (nearest first): its own window, or the window of the terminal it runs in (through a
    // terminal multiplexer too).
    virtual InFront inFront(const std::vector<int>& lineage) = 0;
};

}  // namespace bellwick

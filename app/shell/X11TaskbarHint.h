#pragma once

class QWidget;

namespace bellwick {

// The EWMH skip-taskbar and skip-pager states of a top-level window on X11; no effect on
// other platforms. An unmapped window gets the property itself, a mapped one asks the window
// manager.
void setSkipTaskbarHint(QWidget* window, bool skip);

}  // namespace bellwick

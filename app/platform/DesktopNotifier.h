#pragma once

#include <string>
#include <vector>

namespace bellwick {

// A notice on the desktop, silent: the app plays its own sound.
struct DesktopNotice {
    // A notice replaces the one shown before with the same tag, never stacks beside it.
    std::string tag;
    std::string summary;
    std::string body;  // plain text, lines apart by '\n'
    // The processes, nearest first, whose window a "Show" action raises; empty: no action.
    std::vector<int> windowProcesses;

    bool operator==(const DesktopNotice&) const = default;
};

// The desktop's notification service. Showing never blocks, and without a service it does
// nothing but say why in the log.
class DesktopNotifier {
  public:
    virtual ~DesktopNotifier() = default;
    virtual void show(const DesktopNotice& notice) = 0;
};

}  // namespace bellwick

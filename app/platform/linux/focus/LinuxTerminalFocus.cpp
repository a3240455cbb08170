#include "platform/linux/focus/LinuxTerminalFocus.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/linux/focus/SwayFrontWindow.h"
#include "platform/linux/focus/X11FrontWindow.h"

namespace bellwick {
namespace {

// More than a terminal's shells and what they run.
constexpr std::size_t descendantCap = 256;

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string valueOf(const std::map<std::string, std::string>& environment, const char* name) {
    auto it = environment.find(name);
    return it == environment.end() ? std::string() : it->second;
}

}  // namespace

std::unique_ptr<FrontWindow> LinuxTerminalFocus::frontWindowOf(
    const std::map<std::string, std::string>& environment) {
    if (auto sway = valueOf(environment, "SWAYSOCK"); !sway.empty())
        return std::make_unique<SwayFrontWindow>(sway);
    // On other Wayland desktops X11 sees only the windows of its own clients.
    const bool wayland = valueOf(environment, "XDG_SESSION_TYPE") == "wayland" ||
                         !valueOf(environment, "WAYLAND_DISPLAY").empty();
    if (auto display = valueOf(environment, "DISPLAY"); !display.empty() && !wayland)
        return std::make_unique<X11FrontWindow>(display);
    return nullptr;
}

LinuxTerminalFocus::LinuxTerminalFocus(std::unique_ptr<FrontWindow> front, ProcessTree tree,
                                       TmuxClients tmux)
    : front_(std::move(front)), tree_(std::move(tree)), tmux_(std::move(tmux)) {}

InFront LinuxTerminalFocus::inFront(const std::vector<int>& told) {
    if (!front_ || told.empty() || told.front() <= 0) return InFront::unknown;
    const auto front = front_->frontProcess();
    if (!front) return InFront::unknown;
    if (*front <= 0) return InFront::no;
    const auto lineage = completed(told);
    if (contains(lineage, *front)) return InFront::yes;
    return inFrontThroughTmux(*front, lineage) ? InFront::yes : InFront::no;
}

std::vector<int> LinuxTerminalFocus::completed(const std::vector<int>& told) const {
    std::vector<int> lineage(told.begin(), told.end());
    for (auto it = told.rbegin(); it != told.rend(); ++it) {
        const auto above = tree_.lineage(*it);
        if (above.size() < 2) continue;  // ended, or at the top
        const auto at = std::find(lineage.begin(), lineage.end(), *it);
        lineage.erase(at + 1, lineage.end());
        lineage.insert(lineage.end(), above.begin() + 1, above.end());
        break;
    }
    return lineage;
}

// TMUX holds "socket,server pid,session"; the pane's first process is the server's child. The
// variable is read from the nearest process that still runs: all of them inherit it.
bool LinuxTerminalFocus::inFrontThroughTmux(int front, const std::vector<int>& lineage) {
    std::optional<std::string> tmux;
    for (int pid : lineage)
        if ((tmux = tree_.environment(pid, "TMUX"))) break;
    if (!tmux) return false;
    const auto last = tmux->rfind(',');
    const auto middle =
        last == std::string::npos || last == 0 ? std::string::npos : tmux->rfind(',', last - 1);
    if (middle == std::string::npos) return false;
    const int server = std::atoi(tmux->substr(middle + 1, last - middle - 1).c_str());
    auto at = std::find(lineage.begin(), lineage.end(), server);
    if (at == lineage.end() || at == lineage.begin()) return false;
    // Asking tmux starts a program; it is asked only when a tmux client runs under the window
    // in front.
    const auto under = tree_.descendants(front, descendantCap);
    if (std::none_of(under.begin(), under.end(),
                     [this](int pid) { return tree_.commandName(pid).rfind("tmux", 0) == 0; }))
        return false;
    for (int client : tmux_.showing(*(at - 1), tmux->substr(0, middle)))
        if (contains(tree_.lineage(client), front)) return true;
    return false;
}

}  // namespace bellwick

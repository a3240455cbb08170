/*
 * Merges several Do Not Disturb sources into one state. The constructor chooses the sources from
 * the desktop names, watches them and combines once itself. After that a change in any source runs
 * combine() again, which works the result out afresh from every source's current state and passes
 * it to set(), and so on to this object's own watchers.
 */
#include "platform/linux/donotdisturb/DesktopDoNotDisturb.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/linux/donotdisturb/GnomeShowBanners.h"
#include "platform/linux/donotdisturb/NotificationsInhibited.h"
#include "platform/linux/donotdisturb/XfconfDoNotDisturb.h"

namespace bellwick {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Compares whole names: "X:GNOME" is split into "x" and "gnome". Only `desktops` is lowered, so
// `names` must be given in lower case.
bool among(const std::string& desktops, std::initializer_list<const char*> names) {
    std::stringstream list(lower(desktops));
    for (std::string desktop; std::getline(list, desktop, ':');)
        for (const char* name : names)
            if (desktop == name) return true;
    return false;
}

}  // namespace

DesktopDoNotDisturb::DesktopDoNotDisturb(Log& log, const QDBusConnection& bus,
                                         const std::string& desktops)
    : log_(log) {
    sources_.push_back(std::make_unique<NotificationsInhibited>(bus));
    // The desktops that keep GNOME's notification settings.
    if (among(desktops, {"gnome", "gnome-classic", "gnome-flashback", "ubuntu", "unity"}))
        sources_.push_back(std::make_unique<GnomeShowBanners>());
    if (among(desktops, {"xfce"})) sources_.push_back(std::make_unique<XfconfDoNotDisturb>(bus));
    for (auto& source : sources_) watches_.push_back(source->watch([this] { combine(); }));
    // A source that settled in its own constructor, as GnomeShowBanners does, had no watcher to
    // tell yet; this picks up its state.
    combine();
}

DesktopDoNotDisturb::~DesktopDoNotDisturb() {
    // Cancelled before the members go, so that nothing a source still reports can reach combine().
    for (auto& watch : watches_) watch.cancel();
}

void DesktopDoNotDisturb::combine() {
    bool anyOn = false;
    bool anyRead = false;
    bool allSettled = true;
    std::string why;
    for (const auto& source : sources_) {
        anyOn = anyOn || source->state() == DoNotDisturbState::on;
        anyRead = anyRead || source->state() != DoNotDisturbState::unknown;
        allSettled = allSettled && source->settled();
        if (!source->unreadable().empty()) why += (why.empty() ? "" : "; ") + source->unreadable();
    }
    if (anyOn)
        set(DoNotDisturbState::on);
    else if (anyRead)
        set(DoNotDisturbState::off);
    else
        set(DoNotDisturbState::unknown, why);
    // One readable source is enough to stay quiet, and an unsettled one may still answer, so the
    // log waits for it.
    if (anyRead || !allSettled || toldUnreadable_) return;
    toldUnreadable_ = true;
    log_.write("Bellwick: the desktop's Do Not Disturb cannot be read (" + why +
               "); sounds play as if it were off");
}

}  // namespace bellwick

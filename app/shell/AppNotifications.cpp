/*
 * Keeps one observer list per name, created by the first observe(); posting a name that was never
 * observed does nothing and creates no entry.
 */
#include "shell/AppNotifications.h"

namespace bellwick {

Subscription AppNotifications::observe(std::string_view name, std::function<void()> handler) {
    auto it = observers_.find(name);
    if (it == observers_.end()) it = observers_.emplace(std::string(name), ObserverList<>{}).first;
    return it->second.add(std::move(handler));
}

void AppNotifications::post(std::string_view name) {
    auto it = observers_.find(name);
    if (it != observers_.end()) it->second.notify();
}

}  // namespace bellwick

#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "settings/Setting.h"

namespace bellwick {

// In-process notifications by name, without payload; posted and delivered on the main thread.
class AppNotifications {
  public:
    static constexpr std::string_view openSettings = "Bellwick.openSettings";

    Subscription observe(std::string_view name, std::function<void()> handler);
    void post(std::string_view name);

  private:
    std::map<std::string, ObserverList<>, std::less<>> observers_;
};

}  // namespace bellwick

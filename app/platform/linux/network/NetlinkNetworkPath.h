#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NetworkPath.h"

namespace bellwick {

// The Wi-Fi path from the kernel's routing netlink, for systems without NetworkManager: a
// Wi-Fi interface that is up and holds a global address counts as connected. Link and
// address events only say that something changed; the state is then read afresh.
class NetlinkNetworkPath final : public NetworkPath {
  public:
    using WifiPredicate = std::function<bool(const std::string& interfaceName)>;

    // Recognises Wi-Fi interfaces by what the kernel shows under <root>/<name>.
    static WifiPredicate sysfsWifi(std::filesystem::path root = "/sys/class/net");

    NetlinkNetworkPath(MainQueue& queue, Log& log, WifiPredicate isWifi = sysfsWifi());
    ~NetlinkNetworkPath() override;
    NetlinkNetworkPath(const NetlinkNetworkPath&) = delete;
    NetlinkNetworkPath& operator=(const NetlinkNetworkPath&) = delete;

    void start(std::function<void(PathUpdate)> onUpdate) override;
    void cancel() override;

  private:
    void changed();
    std::optional<bool> readConnected();

    MainQueue& queue_;
    Log& log_;
    WifiPredicate isWifi_;
    std::function<void(PathUpdate)> onUpdate_;
    int events_ = -1;
    TaskHandle watch_;
    std::optional<bool> reported_;
};

}  // namespace bellwick

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/AgentFileWatch.h"
#include "shell/ShellContext.h"
#include "shell/TrayController.h"
#include "shell/UpdateController.h"

namespace bellwick {

// Builds the long-lived objects, runs the launch sequence and the orderly shutdown.
class Application {
  public:
    static constexpr std::string_view announcementShownKey = "agentAnnouncementShown";

    explicit Application(ShellContext& context);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void launch();
    // Asked when the user opens the running application again.
    bool reopen(bool hasVisibleWindows);
    // Runs once; later calls do nothing.
    void shutDown();

    TrayController* trayController() const { return trayController_.get(); }
    UpdateController& updaterController() const { return *updaterController_; }
    const AppMonitors& monitors() const { return monitors_; }

    static Alert agentAnnouncement();

  private:
    // Each agent's launch sync, and the watch on the files whose entries the agent may import.
    void syncAgents();
    void runAgentAnnouncement();
    void showFailure(std::string id, std::string_view message, const std::string& description);

    ShellContext& context_;
    std::unique_ptr<TrayController> trayController_;
    AppMonitors monitors_;
    std::unique_ptr<UpdateController> updaterController_;
    std::vector<std::unique_ptr<AgentFileWatch>> agentFileWatches_;
    bool terminated_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bellwick

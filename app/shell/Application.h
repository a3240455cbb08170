#pragma once

#include <memory>

#include "shell/CodexHooksWatch.h"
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
    CodexHooksWatch* codexHooksWatch() const { return codexHooksWatch_.get(); }

    static Alert agentAnnouncement();

  private:
    void runAgentAnnouncement();
    void showFailure(const char* id, const char* message, const std::string& description);

    ShellContext& context_;
    std::unique_ptr<TrayController> trayController_;
    AppMonitors monitors_;
    std::unique_ptr<UpdateController> updaterController_;
    std::unique_ptr<CodexHooksWatch> codexHooksWatch_;
    bool terminated_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bellwick

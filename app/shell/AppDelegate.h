/*
 * Declares the object that owns the shell's parts and uses the context it is given by reference.
 * Construction comes first, then launching, then termination; the status bar controller and the
 * hook watch are made only at launch.
 */
#pragma once

#include <memory>

#include "shell/CodexHooksWatch.h"
#include "shell/ShellContext.h"
#include "shell/StatusBarController.h"
#include "shell/UpdateController.h"

namespace bellwick {

// Builds the long-lived objects, runs the launch sequence and the orderly shutdown.
class AppDelegate {
  public:
    static constexpr std::string_view announcementShownKey = "agentAnnouncementShown";

    explicit AppDelegate(ShellContext& context);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching();
    // Asked when the user opens the running application again.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Runs once; later calls do nothing.
    void applicationWillTerminate();

    // Null until applicationDidFinishLaunching() has made it.
    StatusBarController* statusBarController() const { return statusBarController_.get(); }
    UpdateController& updaterController() const { return *updaterController_; }
    const DelegateMonitors& monitors() const { return monitors_; }
    // Null before launch, when the context supplies no Codex sync or hooks file, and after
    // termination.
    CodexHooksWatch* codexHooksWatch() const { return codexHooksWatch_.get(); }

    static Alert agentAnnouncement();

  private:
    void runAgentAnnouncement();
    void showFailure(const char* id, const char* message, const std::string& description);

    ShellContext& context_;
    std::unique_ptr<StatusBarController> statusBarController_;
    DelegateMonitors monitors_;
    std::unique_ptr<UpdateController> updaterController_;
    std::unique_ptr<CodexHooksWatch> codexHooksWatch_;
    bool terminated_ = false;
    // Shared with the queued announcement, which holds it weakly; the destructor sets it to false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bellwick

#pragma once

#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "shell/ShellContext.h"

namespace bellwick {

class AgentInstallers;
class SettingsStore;
class SoundLibrary;
class SoundPlayer;
class Audio;
class RemoteHeard;
class QuietPolicy;
class QuietSchedule;
struct DefaultsFileContents;
struct UiServices;

// The production wiring: the Linux adapters and the long-lived services, each created on
// first use. One instance lives for the whole run of the application; the `shared` accessors
// of the core reach it.
class Services {
  public:
    // With `sessionBus`, the agents' connection comes back with it.
    explicit Services(std::function<void()> quit, SessionBus* sessionBus = nullptr);
    // defaultsAhead: the defaults file as read ahead (JsonFileDefaults::readAhead).
    Services(std::function<void()> quit, SessionBus* sessionBus,
             std::future<DefaultsFileContents> defaultsAhead);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    static Services& current();

    ShellContext& context();
    SettingsStore& store();
    SoundLibrary& library();
    SoundPlayer& soundPlayer();
    // The rules that hold sounds back, on this desktop's clock, Do Not Disturb and focus.
    QuietPolicy& quietPolicy();
    QuietSchedule& quietSchedule();
    // Every agent's installer.
    AgentInstallers& agents();
    Audio& audio();
    // When each other machine last spoke.
    RemoteHeard& remoteHeard();
    UiServices& ui();  // the settings window's services
    // Writes a change still waiting for its save, if the store was ever built.
    void savePendingSettings();

  private:
    struct Parts;
    AppMonitors buildMonitors();

    SessionBus* sessionBus_;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<ShellContext> context_;
};

}  // namespace bellwick

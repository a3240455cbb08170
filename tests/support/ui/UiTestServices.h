#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentInstallers.h"
#include "platform/linux/files/PosixFiles.h"
#include "qt/UiServices.h"
#include "settings/SettingsStore.h"
#include "sounds/PreviewPlayer.h"
#include "sounds/SoundLibrary.h"
#include "support/CapturingLog.h"
#include "support/RecordingAudio.h"
#include "support/RecordingSoundRequests.h"
#include "support/ScriptedFiles.h"
#include "support/TempLocations.h"

namespace bellwick::test {

// The settings window's services on a temp HOME under `root`: the real sound library over the
// store's built-in folder, the real hook installers, previews recorded instead of heard, and a
// file chooser that answers what the test put in `chosenFiles`.
class UiTestServices {
  public:
    UiTestServices(SettingsStore& store, MainQueue& queue, AlertPresenter& alerts,
                   const std::filesystem::path& root,
                   std::span<const AgentRow> agentRows = agentTable());
    ~UiTestServices();

    UiServices& services() { return *services_; }
    // The installer of an agent of the table, by its word.
    AgentInstaller& installer(std::string_view name) { return *agents->find(name); }

    TempLocations locations;
    ScriptedFiles files;  // the real disk, with failures a test scripts
    CapturingLog log;
    RecordingAudio audio;
    RecordingSoundRequests sounds;  // the trigger sounds' player
    std::unique_ptr<SoundLibrary> library;
    std::unique_ptr<PreviewPlayer> preview;
    std::unique_ptr<AgentInstallers> agents;
    std::vector<std::filesystem::path> chosenFiles;
    std::vector<AudioFileRequest> chooserRequests;
    std::vector<std::string> openedUrls;  // what the links would have opened

  private:
    std::unique_ptr<UiServices> services_;
};

}  // namespace bellwick::test

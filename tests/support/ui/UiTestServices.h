#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agents/AgentInstaller.h"
#include "agents/ClaudeHookInstaller.h"
#include "agents/CodexHookInstaller.h"
#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "sounds/PreviewPlayer.h"
#include "sounds/SoundLibrary.h"
#include "support/CapturingLog.h"
#include "support/RecordingAudio.h"
#include "support/RecordingSoundRequests.h"
#include "support/ScriptedFiles.h"
#include "support/TempLocations.h"
#include "ui/UiServices.h"

namespace bellwick::test {

// The settings window's services on a temp HOME under `root`: the real sound library over the
// store's built-in folder, the real hook installers, previews recorded instead of heard, and a
// file chooser that answers what the test put in `chosenFiles`.
class UiTestServices {
  public:
    UiTestServices(SettingsStore& store, MainQueue& queue, AlertPresenter& alerts,
                   const std::filesystem::path& root);
    ~UiTestServices();

    UiServices& services() { return *services_; }

    TempLocations locations;
    ScriptedFiles files;  // the real disk, with failures a test scripts
    CapturingLog log;
    RecordingAudio audio;
    RecordingSoundRequests sounds;  // the trigger sounds' player
    std::unique_ptr<SoundLibrary> library;
    std::unique_ptr<PreviewPlayer> preview;
    std::unique_ptr<ClaudeHookInstaller> claude;
    std::unique_ptr<CodexHookInstaller> codex;
    std::map<std::string, std::unique_ptr<AgentInstaller>> agents;  // the later agents
    std::vector<std::filesystem::path> chosenFiles;
    std::vector<AudioFileRequest> chooserRequests;
    std::vector<std::string> openedUrls;  // what the links would have opened

  private:
    std::unique_ptr<UiServices> services_;
};

}  // namespace bellwick::test

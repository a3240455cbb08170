#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "agents/ClaudeHookInstaller.h"
#include "agents/CodexHookInstaller.h"
#include "platform/linux/files/PosixFiles.h"
#include "settings/SettingsStore.h"
#include "sounds/PreviewPlayer.h"
#include "sounds/SoundLibrary.h"
#include "support/CapturingLog.h"
#include "support/RecordingAudio.h"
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
    PosixFiles files;
    CapturingLog log;
    RecordingAudio audio;
    std::unique_ptr<SoundLibrary> library;
    std::unique_ptr<PreviewPlayer> preview;
    std::unique_ptr<ClaudeHookInstaller> claude;
    std::unique_ptr<CodexHookInstaller> codex;
    std::vector<std::filesystem::path> chosenFiles;
    std::vector<AudioFileRequest> chooserRequests;

  private:
    std::unique_ptr<UiServices> services_;
};

}  // namespace bellwick::test

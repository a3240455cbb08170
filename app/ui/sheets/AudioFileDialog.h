#pragma once

#include <filesystem>
#include <vector>

#include "qt/UiServices.h"

namespace bellwick {

// The desktop's file dialog for audio files: mp3, wav and m4a only, no folders, one file or
// several, starting in the download folder. Empty when cancelled.
class AudioFileDialog {
  public:
    static constexpr const char* filter = "Audio files (*.mp3 *.wav *.m4a)";
    static std::vector<std::filesystem::path> choose(const AudioFileRequest& request);
    // The services' chooser, or this dialog when they have none.
    static std::vector<std::filesystem::path> run(UiServices& services,
                                                  const AudioFileRequest& request);
};

}  // namespace bellwick

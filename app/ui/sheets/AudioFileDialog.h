#pragma once

#include <QRect>
#include <filesystem>
#include <vector>

#include "qt/UiServices.h"

namespace bellwick {

// The desktop's file dialog for audio files: mp3, wav and m4a only, no folders, one file or
// several, starting in the download folder. Empty when cancelled.
class AudioFileDialog {
  public:
    static constexpr const char* filter = "Audio files (*.mp3 *.wav *.m4a)";
    // The desktop's own dialog (GTK's, say) sizes itself, as tall as 822 pixels and more, and
    // cannot be told otherwise; on a screen with less room than this, in device pixels, the
    // dialog is Qt's, which keeps to the screen.
    static constexpr int nativeNeedsHeight = 900;
    struct Placement {
        bool native = true;
        QRect geometry;  // for Qt's dialog: within the screen's available area
    };
    // Where the dialog goes: `wanted` its own size, over the middle of `parent` (its frame, or
    // an empty rectangle), inside `available`, the screen's area without panels.
    static Placement placement(const QRect& available, double devicePixelRatio, const QSize& wanted,
                               const QRect& parent);
    static std::vector<std::filesystem::path> choose(const AudioFileRequest& request);
    // The services' chooser, or this dialog when they have none.
    static std::vector<std::filesystem::path> run(UiServices& services,
                                                  const AudioFileRequest& request);
};

}  // namespace bellwick

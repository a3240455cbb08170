#pragma once

#include <filesystem>
#include <functional>
#include <vector>

class QWidget;

namespace bellwick {

class AlertPresenter;
class ClaudeHookInstaller;
class CodexHookInstaller;
class Defaults;
class PreviewPlayer;
class SettingsStore;
class SoundLibrary;

// What the settings window asks of a file dialog: audio files only, one or several.
struct AudioFileRequest {
    QWidget* parent = nullptr;
    bool multiple = false;
};
using AudioFileChooser =
    std::function<std::vector<std::filesystem::path>(const AudioFileRequest& request)>;

// The services the settings window's tabs work with: the application's own, or test doubles.
struct UiServices {
    SettingsStore& store;
    Defaults& defaults;
    SoundLibrary& library;
    PreviewPlayer& preview;
    ClaudeHookInstaller& claudeInstaller;
    CodexHookInstaller& codexInstaller;
    AlertPresenter& alerts;
    AudioFileChooser chooseAudioFiles;  // empty: the desktop's file dialog
};

}  // namespace bellwick

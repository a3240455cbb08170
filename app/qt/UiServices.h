#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace bellwick {

class AgentInstallers;
class AlertPresenter;
class Defaults;
class MainQueue;
class PreviewPlayer;
class SettingsStore;
class SoundLibrary;
class SoundRequests;
class SoundLibraryModel;

// What the settings window asks of a file dialog: audio files only, one or several.
struct AudioFileRequest {
    QWidget* parent = nullptr;
    bool multiple = false;
};
using AudioFileChooser =
    std::function<std::vector<std::filesystem::path>(const AudioFileRequest& request)>;
// Opens a web or mailto: address.
using UrlOpener = std::function<void(const std::string& url)>;

// The services the settings window works with, handed to it by whoever opens it: the
// application's own, or test doubles.
struct UiServices {
    SettingsStore& store;
    Defaults& defaults;
    SoundLibrary& library;
    PreviewPlayer& preview;
    AgentInstallers& agents;  // every agent's installer, in the agent table's order
    AlertPresenter& alerts;
    AudioFileChooser chooseAudioFiles;              // empty: the desktop's file dialog
    UrlOpener openUrl;                              // empty: the desktop's browser or mail program
    std::shared_ptr<SoundLibraryModel> soundModel;  // built on first use: SoundLibraryModel::of
    SoundRequests& soundPlayer;  // the trigger sounds' player (the Agents tab's "Test")
    MainQueue& mainQueue;        // the window's timers (an undo's offer, the wheel's pause)
};

}  // namespace bellwick

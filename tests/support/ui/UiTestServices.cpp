#include "support/ui/UiTestServices.h"

#include "agents/CopilotHookInstaller.h"
#include "agents/OpenCodePluginInstaller.h"
#include "agents/SettingsFileHookInstaller.h"

namespace bellwick::test {

UiTestServices::UiTestServices(SettingsStore& store, MainQueue& queue, AlertPresenter& alerts,
                               const std::filesystem::path& root) {
    locations.homeDir = root / "home";
    locations.support = root / "home/.local/share";
    locations.resources = store.resources().directory;
    locations.hookTool = std::filesystem::path(BELLWICK_HOOK_PATH);
    std::filesystem::create_directories(locations.homeDir);
    library = std::make_unique<SoundLibrary>(SoundLibraryPorts{
        store, store.defaults(), locations, files, queue, store.resources(), log, {}});
    preview = std::make_unique<PreviewPlayer>(audio);
    claude = std::make_unique<ClaudeHookInstaller>(locations, files);
    codex = std::make_unique<CodexHookInstaller>(locations, files, store);
    agents["gemini"] = std::make_unique<SettingsFileHookInstaller>(
        SettingsFileHookInstaller::gemini(locations, files));
    agents["qwen"] = std::make_unique<SettingsFileHookInstaller>(
        SettingsFileHookInstaller::qwen(locations, files));
    agents["copilot"] = std::make_unique<CopilotHookInstaller>(locations, files, std::nullopt);
    agents["opencode"] = std::make_unique<OpenCodePluginInstaller>(locations, files);
    services_ = std::unique_ptr<UiServices>(
        new UiServices{store,
                       store.defaults(),
                       *library,
                       *preview,
                       *claude,
                       *codex,
                       alerts,
                       [this](const AudioFileRequest& request) {
                           chooserRequests.push_back(request);
                           return chosenFiles;
                       },
                       [this](const std::string& url) { openedUrls.push_back(url); },
                       {},
                       sounds,
                       [this](std::string_view name) -> AgentInstaller* {
                           auto it = agents.find(std::string(name));
                           return it == agents.end() ? nullptr : it->second.get();
                       }});
}

UiTestServices::~UiTestServices() = default;

}  // namespace bellwick::test

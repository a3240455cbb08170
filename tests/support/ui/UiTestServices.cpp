/*
 * Wires the settings window's services together for a test, with real parts on a temp HOME and
 * recorded answers for the rest. The locations are filled in first, then the library, preview and
 * installers are built over them, and last the UiServices that refers to all of these. Chooser
 * requests and opened links end up in vectors the test can read.
 */
#include "support/ui/UiTestServices.h"

#include "ui/sheets/CommentLossAlert.h"

namespace bellwick::test {

UiTestServices::UiTestServices(SettingsStore& store, MainQueue& queue, AlertPresenter& alerts,
                               const std::filesystem::path& root,
                               std::span<const AgentRow> agentRows) {
    locations.homeDir = root / "home";
    locations.support = root / "home/.local/share";
    locations.resources = store.resources().directory;
    locations.hookTool = std::filesystem::path(BELLWICK_HOOK_PATH);
    std::filesystem::create_directories(locations.homeDir);
    // The library, preview and installers must exist before services_ is made, since it is built
    // from what these pointers point to.
    library = std::make_unique<SoundLibrary>(SoundLibraryPorts{
        store, store.defaults(), locations, files, queue, store.resources(), log, {}});
    preview = std::make_unique<PreviewPlayer>(audio);
    agents = std::make_unique<AgentInstallers>(
        agentRows, AgentPorts{locations, files, &log, {}, CommentLossAlert::question(alerts)});
    services_ = std::unique_ptr<UiServices>(
        new UiServices{store,
                       store.defaults(),
                       *library,
                       *preview,
                       *agents,
                       alerts,
                       [this](const AudioFileRequest& request) {
                           // The lambda captures this, so the object must stay where it was built;
                           // the answer is read at call time, and a test may set chosenFiles late.
                           chooserRequests.push_back(request);
                           return chosenFiles;
                       },
                       [this](const std::string& url) { openedUrls.push_back(url); },
                       {},
                       sounds,
                       queue});
}

UiTestServices::~UiTestServices() = default;

}  // namespace bellwick::test

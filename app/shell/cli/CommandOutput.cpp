#include "shell/cli/CommandOutput.h"

namespace bellwick {

int usageError(CommandContext& context, const std::string& message) {
    context.err << "bellwick: " << message << "\n";
    return badUsage;
}

int failure(CommandContext& context, const std::string& message) {
    context.err << "bellwick: " << message << "\n";
    return failed;
}

std::string shownPath(const std::filesystem::path& path, const FileLocations& locations) {
    const std::string home = locations.home().string();
    std::string text = path.string();
    if (!home.empty() && home != "/" && text.starts_with(home + "/"))
        return "~" + text.substr(home.size());
    return text;
}

}  // namespace bellwick

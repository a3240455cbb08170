/*
 * Shared output helpers for the commands: error lines paired with their exit status, aligned
 * columns and shortened paths.
 */
#include "shell/cli/CommandOutput.h"

#include <algorithm>

namespace bellwick {

int usageError(CommandContext& context, const std::string& message) {
    context.err << "bellwick: " << message << "\n";
    return badUsage;
}

int failure(CommandContext& context, const std::string& message) {
    context.err << "bellwick: " << message << "\n";
    return failed;
}

void printColumns(std::ostream& out, const std::vector<std::vector<std::string>>& lines) {
    std::vector<std::size_t> widths;
    for (const auto& line : lines) {
        // Lines may differ in length; the widths grow to the longest one.
        if (widths.size() < line.size()) widths.resize(line.size(), 0);
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            text += line[i];
            // In a column 5 wide, "on" gets 5 - 2 + 2 = 5 blanks. The last cell gets none, so
            // lines have no padding at the end.
            if (i + 1 < line.size()) text += std::string(widths[i] - line[i].size() + 2, ' ');
        }
        out << text << "\n";
    }
}

std::string shownPath(const std::filesystem::path& path, const FileLocations& locations) {
    const std::string home = locations.home().string();
    std::string text = path.string();
    // The added slash keeps a home of "/home/me" from matching "/home/me2/x". The home folder
    // itself, without a slash after it, is shown in full.
    if (!home.empty() && home != "/" && text.starts_with(home + "/"))
        return "~" + text.substr(home.size());
    return text;
}

}  // namespace bellwick

/*
 * Turns the tab-separated sound manifest into a list of clips in file order. Blank lines,
 * comments, rows of other kinds and rows with too few fields are skipped without a report, so a
 * mistyped row shows up only as a missing clip.
 */
#include "resources/sounds/ManifestClips.h"

#include <fstream>
#include <sstream>

namespace bellwick::test {

std::vector<ManifestClip> readManifestClips(const std::filesystem::path& manifest) {
    std::vector<ManifestClip> clips;
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        // The line is not empty, so the split gave at least one field.
        const auto& kind = fields.front();
        // line FOLDER FILE TEXT [SAY]; speak FOLDER FILE ENGINE VOICE OPTIONS EFFECTS TEXT [SAY]
        if (kind == "line" && fields.size() >= 4) {
            clips.push_back({fields[1], fields[2], fields[3]});
        } else if (kind == "speak" && fields.size() >= 8) {
            clips.push_back({fields[1], fields[2], fields[7]});
        } else if (kind == "synth" && fields.size() >= 3) {
            clips.push_back({fields[1], fields[2], {}});
        }
    }
    return clips;
}

}  // namespace bellwick::test

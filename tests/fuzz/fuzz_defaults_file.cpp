// The defaults file's loader on arbitrary bytes, in memory: a file is either taken or moved
// aside whole; what was taken survives a save and a second load unchanged, and no save nests
// deeper than a load accepts or grows faster than what it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/linux/files/JsonFileDefaults.h"
#include "support/MemoryFiles.h"

namespace {

using namespace bellwick;
namespace fs = std::filesystem;

const fs::path file = "/home/fuzz/.config/bellwick/defaults.json";

void require(bool condition) {
    if (!condition) std::abort();
}

int depthOf(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    test::MemoryFiles files;
    files.put(file, bytes, 0600);

    JsonFileDefaults defaults(files, file);
    if (defaults.setAside()) {
        require(!files.holds(file) && files.files.at(*defaults.setAside()).bytes == bytes);
        return 0;
    }
    defaults.update({{"globalVolume", 0.5}});
    require(!defaults.lastWriteError());
    const auto written = files.files.at(file).bytes;
    require(depthOf(written) <= configNestingLimit);
    // A line a member, other programs' values compact: linear in what was read.
    require(written.size() <= 256 + 8 * bytes.size());

    JsonFileDefaults again(files, file);
    require(!again.setAside());
    again.update({{"globalVolume", 0.5}});
    require(files.files.at(file).bytes == written);
    return 0;
}

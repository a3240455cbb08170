// The defaults file at its limits: what nests too deep, is too large or is no file at all is
// moved aside as a broken file is; other programs' values below the limits are kept, and
// written so that the file grows with them in a straight line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/linux/files/JsonFileDefaults.h"
#include "platform/linux/files/PosixFiles.h"
#include "support/CapturingLog.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

void writeText(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A member "x" holding `levels` arrays, one inside the other, in an object with a mute.
std::string nested(int levels) {
    return R"({"globalMute": true, "x": )" + std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']') + "}";
}

class JsonFileDefaultsLimitsTest : public ::testing::Test {
  protected:
    fs::path file() const { return dir / "config/bellwick/defaults.json"; }
    std::string contents() const { return files.read(file()).bytes; }

    test::TempDir dir;
    PosixFiles files;
    test::CapturingLog log;
};

struct BrokenCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* why;  // as the log says it
};

TEST_F(JsonFileDefaultsLimitsTest, WhatIsNoFileOfSettingsIsMovedAsideAndTheDefaultsApply) {
    auto text = [](const std::string& bytes) {
        return [bytes](const fs::path& f) { writeText(f, bytes); };
    };
    auto link = [](const char* target) {
        return [target](const fs::path& f) { fs::create_symlink(target, f); };
    };
    const BrokenCase cases[] = {
        {"one level too deep", text(nested(configNestingLimit)), "nests deeper than 256 levels"},
        {"10,000 levels", text(nested(10000)), "nests deeper than 256 levels"},
        {"200,000 levels", text(nested(200000)), "nests deeper than 256 levels"},
        {"FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "is not a regular file"},
        {"link to /dev/zero", link("/dev/zero"), "is not a regular file"},
        {"link to /dev/urandom", link("/dev/urandom"), "is not a regular file"},
        {"1 GB sparse file",
         [](const fs::path& f) {
             writeText(f, "{}");
             fs::resize_file(f, std::uintmax_t{1} << 30U);
         },
         "is larger than 16 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file().parent_path());
        fs::create_directories(file().parent_path());
        c.make(file());
        log.lines.clear();
        JsonFileDefaults defaults(files, file(), &log);
        EXPECT_FALSE(defaults.contains("globalMute"));
        ASSERT_TRUE(defaults.setAside());
        EXPECT_FALSE(fs::exists(fs::symlink_status(file())));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "Bellwick: " + file().string() + " " + c.why + "; moved to " +
                                    defaults.setAside()->string() + ", using the defaults");
        defaults.update({{"globalMute", false}});
        EXPECT_FALSE(defaults.lastWriteError());
        EXPECT_EQ(json::parse(contents()), json::parse(R"({"globalMute": false})"));
    }
}

TEST_F(JsonFileDefaultsLimitsTest, ValuesBelowTheLimitAreKeptAndWrittenCompact) {
    for (int levels : {1, 100, configNestingLimit - 1}) {
        SCOPED_TRACE(levels);
        const auto input = nested(levels);
        writeText(file(), input);
        JsonFileDefaults defaults(files, file(), &log);
        EXPECT_FALSE(defaults.setAside());
        EXPECT_EQ(defaults.get<bool>("globalMute"), true);
        defaults.update({{"cooldownSeconds", 2.0}});
        const auto written = contents();
        EXPECT_EQ(json::parse(written)["x"], json::parse(input)["x"]);
        // The deep value on a line of its own, as short as it was.
        EXPECT_NE(written.find("\"x\": " + json::parse(input)["x"].dump() + "\n"),
                  std::string::npos)
            << written;
        EXPECT_LT(written.size(), input.size() + 64);
        // And read again, it stays what it is.
        JsonFileDefaults again(files, file(), &log);
        EXPECT_FALSE(again.setAside());
        again.update({{"cooldownSeconds", 3.0}});
        EXPECT_EQ(json::parse(contents())["x"], json::parse(input)["x"]);
    }
}

TEST_F(JsonFileDefaultsLimitsTest, OwnValuesAreWrittenOneALineAsBefore) {
    JsonFileDefaults defaults(files, file(), &log);
    defaults.update({{"globalMute", true},
                     {"cpuSoundPaths", StringList{"/a.mp3", "/b.mp3"}},
                     {"batteryThresholds", Bytes{'[', '{', '"', 'p', '"', ':', '1', '}', ']'}}});
    EXPECT_EQ(contents(), json::parse(contents()).dump(2) + "\n");
}

}  // namespace
}  // namespace bellwick

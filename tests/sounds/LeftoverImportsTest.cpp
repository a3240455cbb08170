// Copies that an import was still making when its run was killed go at the next start, once
// they are an hour old; nothing else in the folder does.
#include <sys/stat.h>
#include <sys/time.h>

#include "sounds/SoundsFixture.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

void ageBy(const fs::path& file, std::chrono::seconds age) {
    const auto then = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - age);
    const timeval times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::lutimes(file.c_str(), times), 0);
}

using LeftoverImportsTest = SoundsFixture;

TEST_F(LeftoverImportsTest, OnlyImportsLeftOverForAnHourGoAtStart) {
    struct Case {
        const char* name;
        std::chrono::seconds age;
        bool stays;
    };
    const Case cases[] = {
        {".importing-0", std::chrono::hours(2), false},
        {".importing-17", std::chrono::hours(1) + std::chrono::seconds(5), false},
        {".importing-3", std::chrono::minutes(50), true},  // maybe another run's, at work
        {"old clip.mp3", std::chrono::hours(24 * 30), true},
        {".hidden-by-the-user", std::chrono::hours(24 * 30), true},
    };
    const auto folder = customDir().lexically_relative(temp.path());
    for (const auto& c : cases) ageBy(temp.write((folder / c.name).string(), "x"), c.age);

    build();
    for (const auto& c : cases) EXPECT_EQ(fs::exists(customDir() / c.name), c.stays) << c.name;
    EXPECT_EQ(customNames(), std::vector<std::string>{"old clip.mp3"});
}

}  // namespace
}  // namespace bellwick::test

// A writer killed at any moment leaves the defaults file whole: the settings before or after
// the save that was under way, never a mix or a truncation.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/linux/files/JsonFileDefaults.h"
#include "platform/linux/files/PosixFiles.h"
#include "support/PassThroughFiles.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

std::vector<std::pair<std::string, DefaultsValue>> settingsOf(double generation) {
    const auto g = static_cast<long>(generation);
    StringList paths;
    for (int i = 0; i < 200; ++i)
        paths.push_back("/home/u/.local/share/Bellwick/CustomSounds/gen " + std::to_string(g) +
                        " sound " + std::to_string(i) + ".mp3");
    return {{"generation", generation},
            {"cpuSoundPaths", paths},
            {"batteryThresholds", Bytes(4096, static_cast<std::uint8_t>(g % 251))},
            {"globalMute", g % 2 == 0}};
}

bool consistent(const JsonFileDefaults& defaults, double generation) {
    for (const auto& [key, value] : settingsOf(generation))
        if (defaults.value(key) != value) return false;
    return true;
}

struct Report {
    char kind;  // 'w': a file write begins, 'd': a save is done
    double generation;
};

void send(int fd, Report report) {
    if (::write(fd, &report, sizeof report) != sizeof report) ::_exit(3);
}

// Tells the parent when the file write starts, so the kill can land inside it.
class ReportingFiles final : public test::PassThroughFiles {
  public:
    explicit ReportingFiles(int fd) : fd_(fd) {}
    std::error_code writeAtomically(const fs::path& path, std::string_view bytes,
                                    const WriteOptions& options) override {
        send(fd_, {'w', 0});
        return PassThroughFiles::writeAtomically(path, bytes, options);
    }

  private:
    int fd_;
};

[[noreturn]] void saveForever(const fs::path& file, int reportFd) {
    ReportingFiles files(reportFd);
    JsonFileDefaults defaults(files, file);
    double generation = defaults.get<double>("generation").value_or(0);
    for (;;) {
        generation += 1;
        defaults.update(settingsOf(generation));
        send(reportFd, {'d', generation});
    }
}

// False at the end of the stream, or when the writer has gone quiet (stuck) for seconds.
bool receive(int fd, Report& report) {
    std::size_t got = 0;
    auto* out = reinterpret_cast<char*>(&report);
    while (got < sizeof report) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return false;
        auto n = ::read(fd, out + got, sizeof report - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

TEST(JsonFileDefaultsCrash, KilledWriterNeverLeavesAPartialFile) {
    test::TempDir dir;
    const auto file = dir.path() / "bellwick/defaults.json";
    PosixFiles files;
    const auto seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    double stored = 0;
    int killedInsideAWrite = 0;
    for (int round = 0; round < 200; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            saveForever(file, fds[1]);
        }
        ::close(fds[1]);

        // Let it finish a few saves to learn how long a write takes, then kill it at a random
        // moment of the next write.
        using Clock = std::chrono::steady_clock;
        double last = stored;
        const int saves = std::uniform_int_distribution<int>(1, 3)(rng);
        Clock::time_point writeStart;
        Clock::duration writeTime{};
        Report report{};
        for (int done = 0; done < saves;) {
            ASSERT_TRUE(receive(fds[0], report));
            if (report.kind == 'w') {
                writeStart = Clock::now();
            } else {
                writeTime = Clock::now() - writeStart;
                last = report.generation;
                ++done;
            }
        }
        ASSERT_TRUE(receive(fds[0], report));
        ASSERT_EQ(report.kind, 'w');
        const auto until =
            Clock::now() + Clock::duration(std::uniform_int_distribution<std::int64_t>(
                               0, writeTime.count() * 5 / 4)(rng));
        while (Clock::now() < until) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        while (receive(fds[0], report))
            if (report.kind == 'd') last = report.generation;
        ::close(fds[0]);

        for (const auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename() != "defaults.json") ++killedInsideAWrite;
        auto read = files.read(file);
        ASSERT_EQ(read.status, FileRead::Status::ok);
        ASSERT_FALSE(nlohmann::json::parse(read.bytes, nullptr, false).is_discarded())
            << "round " << round;
        JsonFileDefaults defaults(files, file);
        ASSERT_FALSE(defaults.setAside()) << "round " << round;
        const double generation = defaults.get<double>("generation").value_or(-1);
        ASSERT_TRUE(generation == last || generation == last + 1)
            << "round " << round << ": file holds " << generation << ", last save " << last;
        ASSERT_TRUE(consistent(defaults, generation)) << "round " << round;
        stored = generation;
    }

    EXPECT_GT(killedInsideAWrite, 0) << "no kill landed between temp file and rename";
    // Temp files of killed writers are cleared by the next start.
    JsonFileDefaults cleanup(files, file);
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(e.path().filename(), "defaults.json");
}

}  // namespace
}  // namespace bellwick

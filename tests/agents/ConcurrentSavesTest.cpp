// A user's program saving an agent's file over and over while the switch goes on and off: no
// save of the user's is lost, whether it replaces the file by a rename or rewrites it in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "AgentTestHome.h"
#include "agents/AgentInstallers.h"
#include "agents/AgentTable.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int flips = 500;

bool isSharedFile(const AgentRow& row) {
    return row.kind == AgentFileKind::sharedHooksFile || row.kind == AgentFileKind::hookMapFile;
}

void writeAll(int fd, const std::string& bytes) {
    std::string_view rest(bytes);
    while (!rest.empty()) {
        auto n = ::write(fd, rest.data(), rest.size());
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Reads the file, appends the next number to its "userSaves" and writes it back to the disk,
// by turns through a renamed copy (as editors and most agents save) and in place (as Node's
// writeFileSync does). A file caught half-written by someone else is read again.
class UserSaver {
  public:
    explicit UserSaver(fs::path file) : file_(std::move(file)) {}

    void run(const std::atomic<bool>& stop) {
        while (!stop) {
            auto root = json::parse(readText(file_), nullptr, false);
            if (root.is_discarded() || !root.is_object()) continue;
            root["userSaves"].push_back(++saves_);
            const auto text = root.dump(2);
            if (saves_ % 2 == 0) {
                const auto temp = file_.string() + ".user-tmp";
                int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                writeAll(fd, text);
                ::fsync(fd);
                ::close(fd);
                ::rename(temp.c_str(), file_.c_str());
            } else {
                int fd = ::open(file_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                writeAll(fd, text);
                ::fsync(fd);
                ::close(fd);
            }
        }
    }
    int saves() const { return saves_; }

  private:
    fs::path file_;
    int saves_ = 0;
};

TEST(ConcurrentSaves, NoSaveOfTheUsersIsLostWhileTheSwitchFlips) {
    for (const auto& row : agentTable()) {
        if (!isSharedFile(row)) continue;
        SCOPED_TRACE(std::string(row.name));
        // On tmpfs where there is one, where the saves come fastest.
        AgentTestHome home("home",
                           fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path());
        auto installer = makeInstaller(row, {home.locations, home.files});
        const auto file = installer->filePath();
        fs::create_directories(file.parent_path());
        home.write(fs::relative(file, home.locations.homePath), R"({"userSaves": []})");

        std::atomic<bool> stop{false};
        UserSaver saver(file);
        std::thread user([&] { saver.run(stop); });
        int leftAlone = 0;
        int otherFailures = 0;
        for (int flip = 0; flip < flips; ++flip) {
            for (auto result : {installer->install(), installer->uninstall()}) {
                if (!result) continue;
                // A half-written file is no JSON object; one that kept changing stays as it is.
                const auto* platform = result->platform();
                if (result->invalidFile() ||
                    (platform && platform->code == FileError::keptChanging))
                    ++leftAlone;
                else
                    ++otherFailures;
            }
        }
        stop = true;
        user.join();

        auto root = json::parse(readText(file), nullptr, false);
        ASSERT_TRUE(root.is_object()) << readText(file);
        std::set<int> present;
        for (const auto& save : root["userSaves"]) present.insert(save.get<int>());
        const int lost = saver.saves() - static_cast<int>(present.size());
        std::cout << row.name << ": " << saver.saves() << " saves by the user, " << lost
                  << " lost; " << flips * 2 << " switch changes, " << leftAlone
                  << " of them left the file alone\n";
        EXPECT_GT(saver.saves(), flips / 10) << "the user's saves ran alongside";
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(otherFailures, 0);
    }
}

}  // namespace
}  // namespace bellwick::test

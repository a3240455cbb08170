/*
 * Checks the basic file operations of PosixFiles on real files: status, listing, copy, rename,
 * remove and the making of folders. Many tests build a small tree in a temporary folder, run one
 * operation and then look at the result through std::filesystem or lstat, so that the class is not
 * its own witness; content is the exception and is read back with its own read(). A recurring
 * question is what happens to symbolic links: status follows them, while copy and remove act on
 * the name itself. Failures are compared by their exact error code in nearly every test, and what
 * was there before must still be intact.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/files/PosixFiles.h"
#include "support/TempDir.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;

// Creates the folders above the file first. The mode is set once the stream has closed and so does
// not depend on the umask.
fs::path writeFile(const fs::path& path, const std::string& bytes, unsigned mode = 0644) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, static_cast<fs::perms>(mode));
    return path;
}

// Does not follow a link, so a link left where a file was expected would show its own mode. A path
// that cannot be examined gives 0.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class PosixFilesTest : public ::testing::Test {
  protected:
    // Returns the full path, so a file can be made right inside the call that uses it.
    fs::path write(const std::string& relative, const std::string& bytes, unsigned mode = 0644) {
        return writeFile(dir / relative, bytes, mode);
    }
    // Gives an empty string when the read fails, so compare it with content that is not empty.
    std::string contents(const fs::path& path) const { return files.read(path).bytes; }

    test::TempDir dir;
    PosixFiles files;
};

// The mode counts just for regular files and other nodes. The 0 in the rows for folders and
// missing paths is a filler.
struct StatusCase {
    const char* name;
    std::function<fs::path(const fs::path&)> make;
    FileKind kind;
    unsigned mode;
};

TEST_F(PosixFilesTest, StatusNamesWhatAPathLeadsTo) {
    const StatusCase cases[] = {
        {"missing", [](const fs::path& d) { return d / "none"; }, FileKind::missing, 0},
        {"regular", [](const fs::path& d) { return writeFile(d / "f", "x", 0640); },
         FileKind::regular, 0640},
        {"folder",
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             return d / "sub";
         },
         FileKind::directory, 0},
        {"link to a file",
         [](const fs::path& d) {
             // The expected mode 0600 is that of the target, as the status describes what the link
             // leads to.
             fs::create_symlink(writeFile(d / "target", "x", 0600), d / "link");
             return d / "link";
         },
         FileKind::regular, 0600},
        {"dangling link",
         [](const fs::path& d) {
             fs::create_symlink(d / "gone", d / "dangling");
             return d / "dangling";
         },
         FileKind::missing, 0},
        {"below a file", [](const fs::path& d) { return writeFile(d / "plain", "x") / "child"; },
         FileKind::missing, 0},
        {"FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0600);
             // A FIFO is reported with its mode and without being opened for data, so the call
             // does not wait for a writer.
             return d / "fifo";
         },
         FileKind::other, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir place;
        const auto path = c.make(place.path());
        auto status = files.status(path);
        EXPECT_EQ(status.kind, c.kind);
        // No row expects an error. A dangling link and a path below a plain file, for which the
        // system reports "not a directory", both count simply as missing.
        EXPECT_FALSE(status.error) << status.error.message();
        // The mode of a folder made here depends on the umask, so it is not compared.
        if (c.kind != FileKind::missing && c.kind != FileKind::directory) {
            EXPECT_EQ(status.mode, c.mode);
        }
        EXPECT_EQ(files.exists(path), c.kind != FileKind::missing);
    }
}

TEST_F(PosixFilesTest, ListingTellsEachEntrysKindAndWhetherItIsALink) {
    write("music/a.wav", "a");
    fs::create_directories(dir / "music/sub");
    fs::create_symlink(dir / "music/a.wav", dir / "music/to-a.wav");
    fs::create_symlink(dir / "music/sub", dir / "music/to-sub");
    fs::create_symlink(dir / "nowhere", dir / "music/dangling.mp3");
    auto listing = files.list(dir / "music");
    EXPECT_FALSE(listing.error);
    std::vector<std::tuple<std::string, FileKind, bool>> seen;
    // The kind is that of the target and the flag that of the entry itself. That is how a link to
    // nothing can be listed as missing and still appear.
    for (const auto& e : listing.entries) seen.emplace_back(e.path.filename(), e.kind, e.symlink);
    // The order in which a folder gives out its entries is unspecified.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::tuple<std::string, FileKind, bool>>{
                        {"a.wav", FileKind::regular, false},
                        {"dangling.mp3", FileKind::missing, true},
                        {"sub", FileKind::directory, false},
                        {"to-a.wav", FileKind::regular, true},
                        {"to-sub", FileKind::directory, true}}));

    // An absent folder must be told from an empty one, and the error is what does it, since the
    // entries are empty in both cases.
    auto missing = files.list(dir / "absent");
    EXPECT_EQ(missing.error, std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_TRUE(missing.entries.empty());
}

TEST_F(PosixFilesTest, ACopyGetsItsModeAndReplacesANameNotWhatItPointsAt) {
    const auto source = write("in/clip.wav", "RIFF clip", 0640);
    // Without a mode the copy takes that of the source, here 0640. The next copy passes 0755,
    // which wins over it.
    EXPECT_FALSE(files.copy(source, dir / "kept-mode.wav", std::nullopt));
    EXPECT_EQ(contents(dir / "kept-mode.wav"), "RIFF clip");
    EXPECT_EQ(modeOf(dir / "kept-mode.wav"), 0640u);

    EXPECT_FALSE(files.copy(source, dir / "tool", 0755));
    EXPECT_EQ(modeOf(dir / "tool"), 0755u);

    // What had the name goes, links included; the file a link pointed at stays as it was.
    const auto elsewhere = write("elsewhere.wav", "the user's");
    fs::create_symlink(elsewhere, dir / "linked.wav");
    // Opening the target for writing would follow the link and overwrite the user's file. The copy
    // has to put a new file under the name instead.
    EXPECT_FALSE(files.copy(source, dir / "linked.wav", std::nullopt));
    EXPECT_FALSE(fs::is_symlink(dir / "linked.wav"));
    EXPECT_EQ(contents(dir / "linked.wav"), "RIFF clip");
    EXPECT_EQ(contents(elsewhere), "the user's");
}

TEST_F(PosixFilesTest, ACopyThatCannotBeMadeLeavesNothingBehind) {
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.wav");
    // The same target is used for each source, so one leftover would also be found by the rows
    // after it. A folder is refused with notRegularFile here.
    const std::pair<fs::path, std::error_code> cases[] = {
        {dir / "fifo.wav", FileError::notRegularFile},  // refused, not waited on
        {dir / "folder.wav", FileError::notRegularFile},
        {dir / "absent.wav", std::make_error_code(std::errc::no_such_file_or_directory)},
    };
    for (const auto& [source, error] : cases) {
        SCOPED_TRACE(source.filename().string());
        EXPECT_EQ(files.copy(source, dir / "copy.wav", std::nullopt), error);
        EXPECT_FALSE(fs::exists(dir / "copy.wav"));
    }
    // The folder of the target is not created on the way. The caller has to make it first.
    EXPECT_EQ(files.copy(write("in/x.wav", "x"), dir / "no/folder/x.wav", std::nullopt),
              std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST_F(PosixFilesTest, ACopyCutShortByTheDiskLeavesNoPartialFile) {
    // The file-size limit stands in for a full disk: the write fails part of the way.
    const auto source = write("in/long.wav", std::string(std::size_t{256} * 1024, 'x'));
    const auto target = dir / "long.wav";
    // A lowered limit would hold for the rest of the test run, so it is set in a child process and
    // ends with it.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The source has 256 KiB and the limit is 64 KiB, so the copy gets through about a quarter
        // before a write fails. With the signal ignored that write returns EFBIG instead of ending
        // the process.
        rlimit limit{rlim_t{64} * 1024, rlim_t{64} * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The result travels back as the exit status. Leaving with _exit skips destructors and
        // exit handlers, so the child does not clean up the temporary folder that the parent still
        // uses.
        auto error = PosixFiles().copy(source, target, std::nullopt);
        ::_exit(error == std::errc::file_too_large ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy reports EFBIG";
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(PosixFilesTest, RenameReplacesOnlyWhenAsked) {
    const auto from = write("from.wav", "new");
    const auto to = write("to.wav", "old");
    // A refused rename leaves both files as they were.
    EXPECT_EQ(files.rename(from, to, IfExists::fail), std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(contents(from), "new");
    EXPECT_EQ(contents(to), "old");

    EXPECT_FALSE(files.rename(from, dir / "free.wav", IfExists::fail));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(contents(dir / "free.wav"), "new");

    EXPECT_FALSE(files.rename(dir / "free.wav", to, IfExists::replace));
    EXPECT_EQ(contents(to), "new");
    // The source was moved away just before, so the same call now fails, and the target is not the
    // reason.
    EXPECT_EQ(files.rename(dir / "free.wav", to, IfExists::replace),
              std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST_F(PosixFilesTest, RemoveTakesAFileALinkOrAnEmptyFolderAndNothingMore) {
    const auto target = write("target.wav", "kept");
    fs::create_symlink(target, dir / "link.wav");
    fs::create_directories(dir / "empty");
    write("full/inside.wav", "kept too");
    // Removing something that is not there counts as success. A folder with content is refused, so
    // nothing is deleted recursively.
    const std::pair<fs::path, std::error_code> cases[] = {
        {dir / "link.wav", {}},
        {dir / "empty", {}},
        {dir / "absent", {}},
        {dir / "full", std::make_error_code(std::errc::directory_not_empty)},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_EQ(files.remove(path), error);
        // Examines the name itself, as following a removed or dangling link would tell nothing
        // about it. The entry is still there exactly when an error was expected.
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), bool(error));
    }
    EXPECT_EQ(contents(target), "kept");
    EXPECT_EQ(contents(dir / "full/inside.wav"), "kept too");
}

TEST_F(PosixFilesTest, CreateDirectoriesMakesTheParentsAndStopsAtAFile) {
    EXPECT_FALSE(files.createDirectories(dir / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    // Folders that already exist are no error, so callers need not check first.
    EXPECT_FALSE(files.createDirectories(dir / "a/b/c"));
    write("plain", "x");
    // A plain file stands where a parent folder is needed. The test asks for some error and leaves
    // open which.
    EXPECT_TRUE(files.createDirectories(dir / "plain/sub"));
}

}  // namespace
}  // namespace bellwick

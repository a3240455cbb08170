// Another machine's disk through small sh scripts keeps the local disk's rules: every case runs
// on both, with file names that a careless script would run as commands. The "remote" one here
// is this machine's sh reached as sshd reaches a login shell; the adapter's own test runs it
// through a real sshd.
#include "agents/remote/RemoteFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "platform/linux/files/PosixFiles.h"
#include "support/LocalShell.h"
#include "support/TempDir.h"

namespace bellwick::test {
namespace {

namespace fs = std::filesystem;

// Names that would run something, split into several words or match a pattern if a script
// did not quote them.
const std::vector<std::string> kNames = {
    "plain.json", "with space",    "it's",         "$(touch pwned)", "`touch pwned`",
    "new\nline",  "-leading-dash", "semi;colon &", "*glob?[x]",      "back\\slash",
    "ünïcødé 🎧",  "%percent%s",    "tab\there",    "\"quoted\"",     "trailing-newline\n",
};

// Bytes as they are: binary, without a final newline, with several.
const std::vector<std::string> kContents = {
    "", "{}\n", std::string("nul\0inside", 10), "no newline at the end", "two\n\n", "\xff\xfe\x01",
};

// Reads past the Files object under test, so a fault in its read() cannot hide one in its write. A
// file that cannot be opened also gives "", so an empty result alone does not prove that the file
// exists.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the permission
// bits with setuid, setgid and sticky; a missing path gives 0, which none of the expected modes
// equals.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777U) : 0U;
}

// One kind of disk to run every case on. make() returns the Files to test and, for a remote one,
// first fills the caller's shell, because RemoteFiles works through a reference to it.
struct Disk {
    const char* name;
    std::function<std::unique_ptr<Files>(std::unique_ptr<RemoteShell>&)> make;
};

void PrintTo(const Disk& disk, std::ostream* out) { *out << disk.name; }

class RemoteFilesTest : public ::testing::TestWithParam<Disk> {
  protected:
    void SetUp() override { files = GetParam().make(shell); }
    // The names with touch in them would create a file called pwned if a shell ran them. It could
    // land in the test's folder or in the process's working folder, so both are checked after each
    // test.
    void TearDown() override {
        EXPECT_FALSE(fs::exists(dir / "pwned")) << "a name ran as a command";
        EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    }
    fs::path at(const std::string& name) const { return dir.path() / name; }

    TempDir dir;
    // Declared before files so that it is destroyed after it: RemoteFiles was made from *shell. It
    // stays null for the local disk.
    std::unique_ptr<RemoteShell> shell;
    std::unique_ptr<Files> files;
};

TEST_P(RemoteFilesTest, WritesAndReadsEveryNameAndEveryContentAsItIs) {
    for (const auto& name : kNames) {
        // The contents go into the same file one after another, so the first creates it and the
        // other five replace it. Going from longer to shorter bytes also shows that no old tail is
        // left.
        for (const auto& bytes : kContents) {
            SCOPED_TRACE(::testing::Message()
                         << "name " << name << ", " << bytes.size() << " bytes");
            // The calls return a std::error_code, which is false when there is no error, so
            // ASSERT_FALSE means success throughout these tests.
            ASSERT_FALSE(files->writeAtomically(at(name), bytes, {.newMode = 0600}));
            EXPECT_EQ(readAll(at(name)), bytes);
            const auto read = files->read(at(name));
            EXPECT_EQ(read.status, FileRead::Status::ok);
            EXPECT_EQ(read.bytes, bytes);
            // Tells an empty file from a missing one, which the comparison of bytes cannot do for
            // the empty content.
            const auto status = files->status(at(name));
            EXPECT_EQ(status.kind, FileKind::regular);
            EXPECT_EQ(status.mode, 0600U);
        }
    }
    // Only the files themselves: no temporary file stays beside one.
    EXPECT_EQ(static_cast<std::size_t>(
                  std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator())),
              kNames.size());
}

TEST_P(RemoteFilesTest, AReplacedFileKeepsItsModeAndAFileKeptAsALinkStaysOne) {
    const auto file = dir.write("real/settings.json", "old");
    // Differs from the newMode passed below, so the check shows that newMode counts only for a
    // file that is created; a replaced one keeps 0640.
    fs::permissions(file, static_cast<fs::perms>(0640));
    ASSERT_FALSE(files->writeAtomically(file, "new", {.newMode = 0600}));
    EXPECT_EQ(modeOf(file), 0640U);

    // A dotfiles folder: a relative link to the file, and a link to a file not made yet.
    fs::create_symlink("real/settings.json", at("link to it"));
    // The link's target is relative to the folder of the link, not to the working folder. The
    // write must resolve it that way and replace real/settings.json; renaming a temporary file
    // over the link itself would turn the link into a plain file.
    ASSERT_FALSE(files->writeAtomically(at("link to it"), "through the link", {}));
    EXPECT_TRUE(fs::is_symlink(at("link to it")));
    EXPECT_EQ(readAll(file), "through the link");
    fs::create_symlink(dir.path() / "real/not yet", at("dangling"));
    // The target does not exist yet, so the write creates it where the link points, and here
    // newMode does apply.
    ASSERT_FALSE(files->writeAtomically(at("dangling"), "made", {.newMode = 0600}));
    EXPECT_TRUE(fs::is_symlink(at("dangling")));
    EXPECT_EQ(readAll(dir.path() / "real/not yet"), "made");
    EXPECT_EQ(modeOf(dir.path() / "real/not yet"), 0600U);

    fs::create_symlink("loop b", at("loop a"));
    fs::create_symlink("loop a", at("loop b"));
    // The two links name each other, so following them has no end. The write must give up with an
    // error and not keep going.
    EXPECT_EQ(files->writeAtomically(at("loop a"), "x", {}),
              std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

TEST_P(RemoteFilesTest, ReadsTellMissingFromUnreadable) {
    fs::create_directories(at("a folder"));
    dir.write("a file", "x");
    fs::create_symlink("nowhere", at("dangling link"));
    struct Case {
        std::string name;
        FileRead::Status status;
        std::error_code error;
    };
    // A dangling link counts as missing, since nothing is at its end. A path below a plain file is
    // unreadable instead: something is there, but not a folder.
    const Case cases[] = {
        {"missing", FileRead::Status::missing,
         std::make_error_code(std::errc::no_such_file_or_directory)},
        {"dangling link", FileRead::Status::missing,
         std::make_error_code(std::errc::no_such_file_or_directory)},
        {"a folder", FileRead::Status::unreadable, std::make_error_code(std::errc::is_a_directory)},
        {"a file/below it", FileRead::Status::unreadable,
         std::make_error_code(std::errc::not_a_directory)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = files->read(at(c.name));
        EXPECT_EQ(read.status, c.status);
        // For a missing file the status says it all, so the error is compared only for the
        // unreadable ones.
        if (c.status == FileRead::Status::unreadable) {
            EXPECT_EQ(read.error, c.error);
        }
        EXPECT_EQ(read.bytes, "");
    }
}

TEST_P(RemoteFilesTest, FoldersCopiesRenamesAndRemovals) {
    for (const auto& name : kNames) {
        SCOPED_TRACE(name);
        // Puts the odd name both in the middle and at the end of the path, so quoting only the
        // last part would not be enough.
        const fs::path folder = at(name) / "deeper" / name;
        ASSERT_FALSE(files->createDirectories(folder));
        ASSERT_FALSE(files->createDirectories(folder)) << "one that exists is fine";
        EXPECT_EQ(files->status(folder).kind, FileKind::directory);

        const auto source = dir.write(name + ".src", "tool bytes");
        fs::permissions(source, static_cast<fs::perms>(0644));
        // What is at the copy's name is replaced, never written through.
        fs::create_symlink(source, folder / "copy");
        // The link at the copy's name points back at the source. A copy that followed it would
        // write onto the file it is reading, which is why the source's bytes are checked as well.
        ASSERT_FALSE(files->copy(source, folder / "copy", 0755));
        EXPECT_FALSE(fs::is_symlink(folder / "copy"));
        EXPECT_EQ(readAll(folder / "copy"), "tool bytes");
        EXPECT_EQ(readAll(source), "tool bytes");
        EXPECT_EQ(modeOf(folder / "copy"), 0755U);
        // Without a mode the copy takes the source's, 0644 here, where the copy above was given
        // 0755.
        ASSERT_FALSE(files->copy(source, folder / "same mode", std::nullopt));
        EXPECT_EQ(modeOf(folder / "same mode"), 0644U);

        // With IfExists::fail a taken name is an error and both files stay as they were. The next
        // two renames depend on that: copy becomes moved, then moved replaces same mode.
        EXPECT_EQ(files->rename(folder / "copy", folder / "same mode", IfExists::fail),
                  std::make_error_code(std::errc::file_exists));
        EXPECT_EQ(readAll(folder / "same mode"), "tool bytes");
        EXPECT_TRUE(fs::exists(folder / "copy"));
        ASSERT_FALSE(files->rename(folder / "copy", folder / "moved", IfExists::fail));
        ASSERT_FALSE(files->rename(folder / "moved", folder / "same mode", IfExists::replace));
        EXPECT_FALSE(fs::exists(folder / "moved"));

        // Removal is not recursive. The folder still holds "same mode", and only after that file
        // is gone can the folder go.
        EXPECT_EQ(files->remove(folder), std::make_error_code(std::errc::directory_not_empty));
        ASSERT_FALSE(files->remove(folder / "same mode"));
        ASSERT_FALSE(files->remove(folder / "same mode")) << "a missing file is no error";
        ASSERT_FALSE(files->remove(folder));
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST_P(RemoteFilesTest, CopiesAndFoldersRefuseWhatIsNotThere) {
    fs::create_directories(at("folder"));
    dir.write("file", "x");
    EXPECT_EQ(files->copy(at("missing"), at("to"), 0755),
              std::make_error_code(std::errc::no_such_file_or_directory));
    // Folders are refused outright and not copied as a tree, and neither failed copy may leave
    // anything at the target.
    EXPECT_EQ(files->copy(at("folder"), at("to"), 0755),
              make_error_code(FileError::notRegularFile));
    EXPECT_FALSE(fs::exists(at("to")));
    EXPECT_EQ(files->createDirectories(at("file") / "sub"),
              std::make_error_code(std::errc::not_a_directory));
    // A plain mv would put the file inside the folder and report success. Here the target is the
    // exact new name, so a folder in the way is an error and the file stays put.
    EXPECT_EQ(files->rename(at("file"), at("folder"), IfExists::replace),
              std::make_error_code(std::errc::is_a_directory));
    EXPECT_TRUE(fs::exists(at("file")));
    // A link goes, not what it names.
    fs::create_symlink(at("file"), at("link"));
    ASSERT_FALSE(files->remove(at("link")));
    EXPECT_TRUE(fs::exists(at("file")));
}

TEST_P(RemoteFilesTest, ListsEveryNameWithItsKind) {
    for (const auto& name : kNames) dir.write(name, "x");
    fs::create_directories(at(".hidden folder"));
    // Starts with two dots, which a pattern meant to skip "." and ".." can easily miss, just as a
    // bare * misses the hidden folder above.
    fs::create_symlink("nowhere", at("..dangling"));
    const auto listing = files->list(dir.path());
    ASSERT_FALSE(listing.error);
    std::vector<std::string> names;
    for (const auto& entry : listing.entries) {
        const auto name = entry.path.filename().string();
        names.push_back(name);
        EXPECT_EQ(entry.path.parent_path(), dir.path());
        // The kind is that of what a link leads to, so a dangling one is missing, while the
        // symlink flag separately says that the entry is a link.
        const FileKind kind = name == ".hidden folder" ? FileKind::directory
                              : name == "..dangling"   ? FileKind::missing
                                                       : FileKind::regular;
        EXPECT_EQ(entry.kind, kind) << name;
        EXPECT_EQ(entry.symlink, name == "..dangling") << name;
    }
    auto expected = kNames;
    expected.insert(expected.end(), {".hidden folder", "..dangling"});
    // The order of a listing is not fixed, so both sides are sorted. Comparing whole lists also
    // catches a name with a newline that was split into two entries.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // A folder that is not there must be an error, or it would look like an empty one.
    EXPECT_EQ(files->list(at("missing")).error,
              std::make_error_code(std::errc::no_such_file_or_directory));
}

// Every test of the fixture runs on all three disks, with the local one setting the rules that the
// two remote ones must match.
INSTANTIATE_TEST_SUITE_P(
    Disks, RemoteFilesTest,
    ::testing::Values(Disk{"local",
                           [](std::unique_ptr<RemoteShell>&) -> std::unique_ptr<Files> {
                               return std::make_unique<PosixFiles>();
                           }},
                      Disk{"remote_sh",
                           [](std::unique_ptr<RemoteShell>& shell) -> std::unique_ptr<Files> {
                               // Goes into the fixture's member before RemoteFiles is made from
                               // it, so the shell outlives this lambda.
                               shell = std::make_unique<LocalShell>("/bin/sh");
                               return std::make_unique<RemoteFiles>(*shell);
                           }},
                      // The login shell passes the command on; the script is sh's alone.
                      Disk{"remote_bash_login",
                           [](std::unique_ptr<RemoteShell>& shell) -> std::unique_ptr<Files> {
                               shell = std::make_unique<LocalShell>("/bin/bash");
                               return std::make_unique<RemoteFiles>(*shell);
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// What only the remote disk does: it never reads what is not a regular file (a FIFO would
// hang the read), nor a file too large to carry.
TEST(RemoteFilesLimitsTest, RefusesSpecialFilesAndOversizedOnes) {
    TempDir dir;
    LocalShell shell;
    RemoteFiles files(shell);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(files.read(dir / "fifo").error, make_error_code(FileError::notRegularFile));
    EXPECT_EQ(files.status(dir / "fifo").kind, FileKind::other);
    {
        // The inner block closes the stream, so the byte is flushed to disk before the read below.
        std::ofstream big(dir / "big", std::ios::binary);
        // Seeking to sizeCap and writing one byte makes a file of sizeCap + 1 bytes, the smallest
        // that is too large, without writing all the bytes before it.
        big.seekp(static_cast<std::streamoff>(RemoteFiles::sizeCap));
        big.put('x');
    }
    const auto read = files.read(dir / "big");
    EXPECT_EQ(read.status, FileRead::Status::unreadable);
    EXPECT_EQ(read.error, std::make_error_code(std::errc::file_too_large));
}

TEST(RemoteFilesLimitsTest, AHostThatCannotBeReachedIsAnErrorNotAnEmptyFile) {
    // Stands in for a dropped connection: whatever the script, the answer is unreachable, with
    // 255, the exit status ssh uses for its own errors.
    struct Gone final : RemoteShell {
        RemoteRun run(std::string_view, std::string_view) override {
            return {RemoteRun::Outcome::unreachable, 255, "", "Connection closed by peer"};
        }
    } gone;
    RemoteFiles files(gone);
    const auto read = files.read("/home/someone/.claude/settings.json");
    // It must be unreadable and not missing, because a missing file means that a new one may be
    // written in its place.
    EXPECT_EQ(read.status, FileRead::Status::unreadable);
    EXPECT_EQ(read.error, make_error_code(RemoteFileError::connectionLost));
    EXPECT_EQ(files.status("/x").error, make_error_code(RemoteFileError::connectionLost));
    EXPECT_EQ(files.writeAtomically("/x", "y", {}),
              make_error_code(RemoteFileError::connectionLost));
}

// The text may be a tool's whole line, with its prefix and path, or the bare words. Text that
// matches nothing, even an empty one, still gives io_error, so a failed script cannot pass for a
// success.
TEST(RemoteFilesLimitsTest, NamesTheErrorTheHostsWordsStandFor) {
    const std::pair<const char*, std::error_code> cases[] = {
        {"mkdir: cannot create directory '/x': Permission denied",
         std::make_error_code(std::errc::permission_denied)},
        {"mv: cannot move 'a' to 'b': Read-only file system",
         std::make_error_code(std::errc::read_only_file_system)},
        {"cat: write error: No space left on device",
         std::make_error_code(std::errc::no_space_on_device)},
        {"Not a regular file", make_error_code(FileError::notRegularFile)},
        {"something else entirely", std::make_error_code(std::errc::io_error)},
        {"", std::make_error_code(std::errc::io_error)},
    };
    for (const auto& [words, error] : cases)
        EXPECT_EQ(RemoteFiles::errorFromMessage(words), error) << words;
}

}  // namespace
}  // namespace bellwick::test

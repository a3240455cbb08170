// The one path for files the user or another program owns, on real files: what a read takes,
// what a write replaces, and what it leaves alone, also as a user other than root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/linux/files/PosixFiles.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace bellwick {
namespace {

namespace fs = std::filesystem;
using test::asUnprivileged;
using test::nobody;

// Opening the stream truncates a file that exists and keeps its inode, which the tests of changes
// in place rely on. The temporary stream closes at the end of its statement, so the bytes are on
// file before the mode is set. Setting the mode afterwards makes it exact whatever the umask is.
fs::path writeFile(const fs::path& path, const std::string& bytes, unsigned mode = 0644) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, static_cast<fs::perms>(mode));
    return path;
}

// Reads without the class under test. A missing file gives the same empty string as an empty one,
// so callers for whom that matters ask fs::exists first.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks at the path itself and does not follow a link. If the call fails, the fields stay zero.
struct stat lstatOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

class OwnedFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The unprivileged cases work in the folder too.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    }
    fs::path at(const std::string& name) const { return dir.path() / name; }

    test::TempDir dir;
    PosixFiles files;
};

// make builds its files in an empty folder and returns the path to read. An empty error goes with
// ok and also with missing, as a file that is not there is no failure.
struct ReadCase {
    const char* name;
    std::function<fs::path(const fs::path&)> make;
    FileRead::Status status;
    std::error_code error;
};

TEST_F(OwnedFilesTest, OnlyARegularFileWithinTheLimitIsRead) {
    // Returns the new link and not the target, so that calls can be chained into a row of links.
    auto link = [](const fs::path& target, const fs::path& name) {
        fs::create_symlink(target, name);
        return name;
    };
    const ReadCase cases[] = {
        {"regular",
         [](const fs::path& d) { return writeFile(d / "f", "{}"); },
         FileRead::Status::ok,
         {}},
        {"missing", [](const fs::path& d) { return d / "none"; }, FileRead::Status::missing, {}},
        {"dangling link",
         [&](const fs::path& d) { return link(d / "gone", d / "l"); },
         FileRead::Status::missing,
         {}},
        {"FIFO, not waited on",
         [](const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0600);
             // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang
             // the test here instead of failing it.
             return d / "fifo";
         },
         FileRead::Status::unreadable, FileError::notRegularFile},
        {"link to a FIFO",
         [&](const fs::path& d) {
             ::mkfifo((d / "fifo").c_str(), 0600);
             // What counts is what the link leads to, so a link is no way around the check.
             return link(d / "fifo", d / "l");
         },
         FileRead::Status::unreadable, FileError::notRegularFile},
        {"link to /dev/zero", [&](const fs::path& d) { return link("/dev/zero", d / "l"); },
         FileRead::Status::unreadable, FileError::notRegularFile},
        {"link to /dev/urandom", [&](const fs::path& d) { return link("/dev/urandom", d / "l"); },
         FileRead::Status::unreadable, FileError::notRegularFile},
        {"folder",
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             // A folder has an error of its own when read. A write to one reports notRegularFile,
             // as a later test shows.
             return d / "sub";
         },
         FileRead::Status::unreadable, std::make_error_code(std::errc::is_a_directory)},
        {"1 GB sparse file",
         [](const fs::path& d) {
             writeFile(d / "big", "");
             // Growing the file leaves a hole, so it has a size of 1 << 30 = 1,073,741,824 bytes
             // without taking that space. The refusal should come from the size, before the
             // content is read.
             fs::resize_file(d / "big", std::uintmax_t{1} << 30U);
             return d / "big";
         },
         FileRead::Status::unreadable, FileError::tooLarge},
        {"a byte over the limit",
         [](const fs::path& d) {
             return writeFile(d / "f", std::string(configFileLimit + 1, ' '));
         },
         FileRead::Status::unreadable, FileError::tooLarge},
        {"40 links in a row",
         [&](const fs::path& d) {
             auto target = writeFile(d / "f", "{}");
             // Each link points at the one before, so l39 leads over l38 and so on to l0 and then
             // to the file: 40 links to follow. That is the most Linux follows in one path, and a
             // read must accept as many as the system does.
             for (int i = 0; i < 40; ++i) target = link(target, d / ("l" + std::to_string(i)));
             return target;
         },
         FileRead::Status::ok,
         {}},
        {"41 links in a row",
         [&](const fs::path& d) {
             auto target = writeFile(d / "f", "{}");
             // One more than the system follows, which gives the same error as a loop.
             for (int i = 0; i < 41; ++i) target = link(target, d / ("l" + std::to_string(i)));
             return target;
         },
         FileRead::Status::unreadable,
         std::make_error_code(std::errc::too_many_symbolic_link_levels)},
        {"a loop",
         [&](const fs::path& d) {
             // The first link is dangling when it is made, as creating a symlink does not look at
             // its target. The second one closes the circle.
             link(d / "b", d / "a");
             return link(d / "a", d / "b");
         },
         FileRead::Status::unreadable,
         std::make_error_code(std::errc::too_many_symbolic_link_levels)},
        {"relative link from another folder",
         [&](const fs::path& d) {
             writeFile(d / "dotfiles/settings.json", "{}");
             fs::create_directories(d / "home");
             // The target is relative to the folder of the link, so it resolves as
             // home/../dotfiles/settings.json whatever the working directory is.
             return link("../dotfiles/settings.json", d / "home/settings.json");
         },
         FileRead::Status::ok,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case lets the cases reuse names such as "f", "l" and "fifo".
        test::TempDir place;
        const auto path = c.make(place.path());
        const auto read = files.read(path);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.error, c.error) << read.error.message();
        // A version comes with a successful read and with no other, so a caller cannot mistake a
        // failed read for a known state of the file.
        EXPECT_EQ(read.version.has_value(), c.status == FileRead::Status::ok);
        // No partial content is handed out, not even for a file that is just one byte too long.
        if (c.status != FileRead::Status::ok) {
            EXPECT_TRUE(read.bytes.empty());
        }
    }
}

TEST_F(OwnedFilesTest, AStoredListHasALimitOfItsOwn) {
    // The limit itself is still allowed and the first byte beyond it is not. The last check reads
    // the larger file with read(), whose limit is higher, so the refusal comes from the limit
    // passed in.
    writeFile(at("small"), std::string(storedListLimit, 'x'));
    writeFile(at("large"), std::string(storedListLimit + 1, 'x'));
    EXPECT_EQ(files.readUpTo(at("small"), storedListLimit).status, FileRead::Status::ok);
    EXPECT_EQ(files.readUpTo(at("large"), storedListLimit).error, FileError::tooLarge);
    EXPECT_EQ(files.read(at("large")).status, FileRead::Status::ok);
}

TEST_F(OwnedFilesTest, TheVersionNamesTheFileAndWhatItHeld) {
    const auto path = writeFile(at("settings.json"), "{\"a\": 1}");
    const auto first = files.read(path);
    // Without this half a version that differed on each read would pass the test, and a write that
    // expects it would be refused every time.
    EXPECT_EQ(files.read(path).version, first.version) << "unchanged, read again";
    writeFile(path, "{\"a\": 2}");  // the same size, in place, maybe within the clock's tick
    // The file and its size are the same and its times may be, so the version has to depend on the
    // content as well.
    EXPECT_NE(files.read(path).version, first.version);
}

// An empty error means that the write is expected to go through.
struct ChangeCase {
    const char* name;
    std::function<void(const fs::path&)> change;  // between the read and the write
    std::error_code error;
};

TEST_F(OwnedFilesTest, AWriteReplacesOnlyTheFileAsItWasRead) {
    const ChangeCase cases[] = {
        {"unchanged", [](const fs::path&) {}, {}},
        {"rewritten in place", [](const fs::path& p) { writeFile(p, "theirs"); },
         FileError::changed},
        {"replaced by a rename",
         [](const fs::path& p) {
             // Comparing content alone would let this case pass. The write has to notice that the
             // path now names a different file.
             writeFile(p.string() + ".new", "mine");  // the very bytes, another file
             fs::rename(p.string() + ".new", p);
         },
         FileError::changed},
        {"removed", [](const fs::path& p) { fs::remove(p); }, FileError::changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir place;
        const auto path = writeFile(place.path() / "settings.json", "mine");
        const auto read = files.read(path);
        c.change(path);
        // Taken after the change, as a refused write must keep what the other program left and not
        // what was first read. The marker tells a missing file from an empty one.
        const auto before = fs::exists(path) ? bytesOf(path) : std::string("(none)");
        EXPECT_EQ(files.writeAtomically(path, "ours", {.expected = read.expected()}), c.error);
        EXPECT_EQ(fs::exists(path) ? bytesOf(path) : std::string("(none)"),
                  c.error ? before : std::string("ours"));
        // Counts everything in the folder. It is 1 while the file exists and 0 in the removed
        // case, so a temporary file left over would raise either number.
        EXPECT_EQ(std::distance(fs::directory_iterator(place.path()), fs::directory_iterator()),
                  fs::exists(path) ? 1 : 0)
            << "no temp file left behind";
    }

    // A file that turned up where the read found none stays too.
    const auto fresh = at("fresh.json");
    // The expectation from a read that found nothing is that there is still nothing. It is not the
    // same as passing no expectation, with which a write may replace what is there.
    const auto none = files.read(fresh);
    writeFile(fresh, "theirs");
    EXPECT_EQ(files.writeAtomically(fresh, "ours", {.expected = none.expected()}),
              FileError::changed);
    EXPECT_EQ(bytesOf(fresh), "theirs");
    fs::remove(fresh);
    // The same expectation holds again once the path is free.
    EXPECT_FALSE(files.writeAtomically(fresh, "ours", {.expected = none.expected()}));
    EXPECT_EQ(bytesOf(fresh), "ours");
}

TEST_F(OwnedFilesTest, NoWriteReplacesAnythingButARegularFile) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> make;  // the node a link leads to
        bool rootOnly;
    };
    // The device is a node of the test's own, so a write that did replace it would not harm the
    // /dev/null of the machine. Making device nodes needs root, hence the flag.
    const Case cases[] = {
        {"FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "node").c_str(), 0666);
             return d / "node";
         },
         false},
        {"character device, as /dev/null is",
         [](const fs::path& d) {
             ::mknod((d / "node").c_str(), S_IFCHR | 0666, makedev(1, 3));
             return d / "node";
         },
         true},
        {"folder",
         [](const fs::path& d) {
             fs::create_directory(d / "node");
             return d / "node";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootOnly && ::geteuid() != 0) {
            std::cout << "not root: no device node can be made for \"" << c.name << "\"\n";
            continue;
        }
        test::TempDir place;
        const auto node = c.make(place.path());
        const auto before = lstatOf(node);
        fs::create_symlink(node, place.path() / "settings.json");
        // Writes once to the node and once through the link, which must both be refused for what
        // the node is.
        for (const auto& path : {node, place.path() / "settings.json"}) {
            const auto error = files.writeAtomically(path, "{}", {});
            EXPECT_EQ(error, std::error_code(FileError::notRegularFile));
            const auto after = lstatOf(node);
            // Replacing by a rename would leave a new inode here, and a regular file where the
            // mode now shows the old type.
            EXPECT_EQ(after.st_ino, before.st_ino) << "the node stays itself";
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
        EXPECT_TRUE(fs::is_symlink(place.path() / "settings.json"));
    }
}

TEST_F(OwnedFilesTest, AReadOnlyFileIsLeftAloneWhoeverWrites) {
    const auto path = writeFile(at("settings.json"), "mine", 0444);
    // Run as root, this gives the file to the unprivileged user, so that its refusal below comes
    // from the mode and not from a foreign owner. For anyone else it changes nothing. The group
    // argument -1 leaves the group as it is.
    ASSERT_EQ(::chown(path.c_str(), ::geteuid() == 0 ? nobody : ::geteuid(), -1), 0);
    // Root could override the permissions; the user's choice holds all the same.
    EXPECT_EQ(files.writeAtomically(path, "ours", {}), FileError::readOnly);
    EXPECT_TRUE(asUnprivileged([&] {
        return PosixFiles().writeAtomically(path, "ours", {}) ==
               std::error_code(FileError::readOnly);
    }));
    EXPECT_EQ(bytesOf(path), "mine");
    EXPECT_EQ(lstatOf(path).st_mode & 07777, 0444u);
}

TEST_F(OwnedFilesTest, AFileKeepsItsOwnerOrStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a file to another user";
    // Root rewriting a user's file gives it back to the user.
    const auto users = writeFile(at("users.json"), "mine", 0640);
    ASSERT_EQ(::chown(users.c_str(), nobody, nobody), 0);
    // An atomic write puts a new file in place, which belongs to the writer at first. Owner, group
    // and mode all have to be carried over from the old one.
    EXPECT_FALSE(files.writeAtomically(users, "ours", {}));
    EXPECT_EQ(lstatOf(users).st_uid, nobody);
    EXPECT_EQ(lstatOf(users).st_gid, nobody);
    EXPECT_EQ(lstatOf(users).st_mode & 07777, 0640u);

    // A user's rewrite of root's file, in the user's own writable folder, would make it theirs.
    const auto roots = writeFile(at("roots.json"), "root's", 0666);
    EXPECT_TRUE(asUnprivileged([&] {
        return PosixFiles().writeAtomically(roots, "ours", {}) ==
               std::error_code(FileError::ownerNotKept);
    }));
    EXPECT_EQ(bytesOf(roots), "root's");
    EXPECT_EQ(lstatOf(roots).st_uid, 0u);
}

TEST_F(OwnedFilesTest, ErrorsSayWhatIsWrongInWords) {
    // These texts are fixed word for word. The codes changed and ownerNotKept have no row here.
    const std::pair<FileError, const char*> cases[] = {
        {FileError::notRegularFile, "Not a regular file"},
        {FileError::tooLarge, "Too large"},
        {FileError::readOnly, "Read-only"},
        {FileError::keptChanging, "The file kept changing, so Bellwick left it alone"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(make_error_code(error).message(), text);
}

}  // namespace
}  // namespace bellwick

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "Fixture.h"
#include "scene/FileSystem.h"

namespace zq {
namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

int Entries(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(AtomicFileWriter, PiecesAndLatePatchesArriveOnlyAtCommit) {
    const std::string dir = fixture::TempDir("atomic-pieces");
    const std::string path = dir + "/out.bin";
    fixture::WriteFile(path, {9, 9});
    {
        AtomicFileWriter file(path);
        const uint8_t a[] = {1, 2, 3}, b[] = {4, 5}, patch[] = {7, 8};
        ASSERT_TRUE(file.Write(a, 3));
        ASSERT_TRUE(file.Write(b, 2));
        ASSERT_TRUE(file.WriteAt(1, patch, 2));
        EXPECT_FALSE(file.WriteAt(4, patch, 2));  // past what was written
        EXPECT_FALSE(file.Ok());
        EXPECT_FALSE(file.Error().empty());
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(fixture::ReadFile(path), (fixture::Bytes{9, 9}));  // the failed file never replaced it
    EXPECT_EQ(Entries(dir), 1);

    {
        AtomicFileWriter file(path);
        const uint8_t a[] = {1, 2, 3, 4, 5}, patch[] = {7, 8};
        ASSERT_TRUE(file.Write(a, 5));
        ASSERT_TRUE(file.WriteAt(3, patch, 2));
        EXPECT_EQ(fixture::ReadFile(path), (fixture::Bytes{9, 9}));
        ASSERT_TRUE(file.Commit()) << file.Error();
        EXPECT_FALSE(file.Write(a, 1));  // done
    }
    EXPECT_EQ(fixture::ReadFile(path), (fixture::Bytes{1, 2, 3, 7, 8}));
    EXPECT_EQ(Entries(dir), 1);
}

TEST(AtomicFileWriter, AbandonedOrUncreatableLeavesNothing) {
    const std::string dir = fixture::TempDir("atomic-abandoned");
    {
        AtomicFileWriter file(dir + "/never.bin");
        const uint8_t a[] = {1};
        ASSERT_TRUE(file.Write(a, 1));
    }
    EXPECT_EQ(Entries(dir), 0);
    AtomicFileWriter nowhere(dir + "/no/such/folder/x.bin");
    EXPECT_FALSE(nowhere.Ok());
    EXPECT_NE(nowhere.Error().find("cannot create"), std::string::npos);
    EXPECT_FALSE(nowhere.Commit());
}

std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A PID that surely names no process: a child that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// ------------------------------------------------------------ symbolic links

struct LinkCase {
    const char* name;
    // Builds the link(s) in `dir`; returns the path saved to and sets the file
    // that must receive the bytes.
    std::string (*build)(const std::string& dir, std::string& real);
    bool existed = true;          // the target was there before: its mode must stay
    const char* decoy = nullptr;  // a file holding {2, 2} that the save must not touch
};

const LinkCase kLinkCases[] = {
    {"DirectRelative",
     [](const std::string& dir, std::string& real) {
         real = fixture::WriteFile(dir + "/real.bin", {1, 1});
         fs::create_symlink("real.bin", dir + "/link.bin");
         return dir + "/link.bin";
     }},
    {"ChainOfThree",
     [](const std::string& dir, std::string& real) {
         fs::create_directories(dir + "/a/b");
         real = fixture::WriteFile(dir + "/a/b/real.bin", {1, 1});
         fs::create_symlink(dir + "/a/b/real.bin", dir + "/a/first.bin");  // absolute
         fs::create_symlink("a/first.bin", dir + "/second.bin");
         fs::create_symlink("second.bin", dir + "/link.bin");
         return dir + "/link.bin";
     }},
    // "../real.bin" seen from a linked folder means the folder the link
    // really lies in, not the one the path spells.
    {"RelativeBehindALinkedFolder",
     [](const std::string& dir, std::string& real) {
         fs::create_directories(dir + "/deep/inner");
         real = fixture::WriteFile(dir + "/deep/real.bin", {1, 1});
         fixture::WriteFile(dir + "/real.bin", {2, 2});  // the decoy the spelling points at
         fs::create_symlink("../real.bin", dir + "/deep/inner/link.bin");
         fs::create_directory_symlink("deep/inner", dir + "/shortcut");
         return dir + "/shortcut/link.bin";
     },
     true, "real.bin"},
    // A link to a file not made yet: the save makes it where the link points.
    {"DanglingLinkCreatesItsTarget",
     [](const std::string& dir, std::string& real) {
         fs::create_directories(dir + "/elsewhere");
         real = dir + "/elsewhere/new.bin";
         fs::create_symlink("elsewhere/new.bin", dir + "/link.bin");
         return dir + "/link.bin";
     },
     false},
};

class SaveOntoALink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SaveOntoALink, ReplacesTheFileAtTheEndAndKeepsEveryLink) {
    const std::string dir = fixture::TempDir(std::string("atomic-link-") + GetParam().name);
    std::string real;
    const std::string link = GetParam().build(dir, real);
    if (fs::exists(real)) fs::permissions(real, static_cast<fs::perms>(0640));
    std::vector<std::pair<std::string, std::string>> links;  // each link and where it points
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        if (e.is_symlink()) links.emplace_back(e.path().string(), fs::read_symlink(e.path()).string());
    const std::set<std::string> before = Listing(dir);

    const Status written = WriteFileAtomic(link, {7, 8, 9});
    ASSERT_TRUE(written) << written.Text();

    EXPECT_EQ(fixture::ReadFile(real), (Bytes{7, 8, 9}));
    EXPECT_EQ(fixture::ReadFile(link), (Bytes{7, 8, 9}));
    for (const auto& [path, to] : links) {
        EXPECT_TRUE(fs::is_symlink(path)) << path << " was replaced by a plain file";
        EXPECT_EQ(fs::read_symlink(path).string(), to) << path;
    }
    if (GetParam().existed) {
        EXPECT_EQ(ModeOf(real), 0640u);
    }
    if (GetParam().decoy) {
        EXPECT_EQ(fixture::ReadFile(dir + "/" + GetParam().decoy), (Bytes{2, 2}));
    }
    EXPECT_EQ(Listing(dir), before);  // no temporary file left, no new name beside the link
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().rfind(".zq-save-", 0), std::string::npos) << e.path();
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Links, SaveOntoALink, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(AtomicFileWriter, ALinkThatLeadsInACircleIsRefusedAndCreatesNothing) {
    const std::string dir = fixture::TempDir("atomic-link-loop");
    fs::create_symlink("b.bin", dir + "/a.bin");
    fs::create_symlink("a.bin", dir + "/b.bin");
    const std::set<std::string> before = Listing(dir);
    const Status written = WriteFileAtomic(dir + "/a.bin", {1});
    EXPECT_FALSE(written);
    EXPECT_NE(written.Message().find("a.bin"), std::string::npos) << written.Message();
    EXPECT_EQ(Listing(dir), before);
    EXPECT_TRUE(fs::is_symlink(dir + "/a.bin"));
    fs::remove_all(dir);
}

// The atomic replace gives the saved name a new file: other hard links
// keep the old content (the README says so).
TEST(AtomicFileWriter, AHardLinkedFileIsSplitFromItsOtherNames) {
    const std::string dir = fixture::TempDir("atomic-hard-link");
    const std::string saved = fixture::WriteFile(dir + "/saved.bin", {1, 1});
    fs::create_hard_link(saved, dir + "/other.bin");
    ASSERT_TRUE(WriteFileAtomic(saved, {2, 2, 2}));
    EXPECT_EQ(fixture::ReadFile(saved), (Bytes{2, 2, 2}));
    EXPECT_EQ(fixture::ReadFile(dir + "/other.bin"), (Bytes{1, 1}));
    EXPECT_EQ(fs::hard_link_count(saved), 1u);
    fs::remove_all(dir);
}

// Saving as root (a system service, sudo) must not hand the user's file to root.
TEST(AtomicFileWriter, TheReplacedFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may keep another user's ownership";
    const std::string dir = fixture::TempDir("atomic-owner");
    const std::string real = fixture::WriteFile(dir + "/real.bin", {1});
    ASSERT_EQ(::chown(real.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
    fs::create_symlink("real.bin", dir + "/link.bin");
    for (const std::string& path : {real, dir + "/link.bin"}) {
        const Status written = WriteFileAtomic(path, {2, 3});
        ASSERT_TRUE(written) << written.Text();
        struct stat st {};
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u) << path;
        EXPECT_EQ(st.st_gid, 4322u) << path;
        EXPECT_EQ(st.st_mode & 07777, 0604u) << path;
    }
    EXPECT_EQ(fixture::ReadFile(real), (Bytes{2, 3}));
    fs::remove_all(dir);
}

// ------------------------------------------------------------ temporary files

TEST(AtomicFileWriter, TheTemporaryFileIsNamedForThisProcessAndClosedOnExec) {
    const std::string dir = fixture::TempDir("atomic-temp-name");
    AtomicFileWriter file(dir + "/out.bin");
    ASSERT_TRUE(file.Ok()) << file.Error();
    const std::set<std::string> names = Listing(dir);
    ASSERT_EQ(names.size(), 1u);
    const std::string temp = *names.begin();
    const std::string prefix = ".zq-save-" + std::to_string(::getpid()) + "-";
    ASSERT_EQ(temp.rfind(prefix, 0), 0u) << temp;
    EXPECT_GE(temp.size(), prefix.size() + 6) << temp;

    // A program the editor starts (the simulator) must not inherit the file.
    int found = 0;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path to = fs::read_symlink(e.path(), ec);
        if (ec || to.filename() != temp) continue;
        ++found;
        const int fd = std::stoi(e.path().filename().string());
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    }
    EXPECT_EQ(found, 1);
    file.Discard();
    EXPECT_EQ(Entries(dir), 0);
    fs::remove_all(dir);
}

struct LeftoverCase {
    std::string name;
    bool removed;
};

TEST(AtomicFileWriter, EverySaveRemovesLeftoversOfEndedProcessesOnly) {
    const std::string dead = std::to_string(EndedProcess());
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    const std::vector<LeftoverCase> cases = {
        {".zq-save-" + dead + "-a1B2c3", true},
        {".zq-save-" + dead + "-x", true},
        {".zq-save-" + self + "-a1B2c3", false},    // a save of ours may be under way
        {".zq-save-" + parent + "-a1B2c3", false},  // a running editor's save
        {".zq-save-a1B2c3", false},                 // no PID in the name: not ours to judge
        {".zq-save-" + dead, false},                // not the pattern
        {".zq-save-" + dead + "-", false},
        {".zq-save--" + dead + "-a", false},
        {".zq-save-0-a1B2c3", false},
        {".zq-save-99999999999999-a", false},
        {"zq-save-" + dead + "-a1B2c3", false},
        {"notes.txt", false},
    };
    for (const char* how : {"WriteFileAtomic", "AtomicFileWriter"}) {
        SCOPED_TRACE(how);
        const std::string dir = fixture::TempDir("atomic-leftovers");
        for (const LeftoverCase& c : cases) fixture::WriteFile(dir + "/" + c.name, {4});
        // A folder or a link of that name is not a leftover file: kept.
        fs::create_directory(dir + "/.zq-save-" + dead + "-folder");
        fs::create_symlink("notes.txt", dir + "/.zq-save-" + dead + "-link");
        if (std::string(how) == "WriteFileAtomic") {
            ASSERT_TRUE(WriteFileAtomic(dir + "/out.bin", {1}));
        } else {
            // Cleared before the save writes anything, even one that is abandoned.
            AtomicFileWriter file(dir + "/out.bin");
            ASSERT_TRUE(file.Ok());
            EXPECT_FALSE(fs::exists(dir + "/" + cases.front().name));
        }
        for (const LeftoverCase& c : cases) EXPECT_EQ(!fs::exists(dir + "/" + c.name), c.removed) << c.name;
        EXPECT_TRUE(fs::is_directory(dir + "/.zq-save-" + dead + "-folder"));
        EXPECT_TRUE(fs::is_symlink(dir + "/.zq-save-" + dead + "-link"));
        fs::remove_all(dir);
    }
}

// Leftovers are looked for where the temporary file goes: beside the file a
// link leads to.
TEST(AtomicFileWriter, LeftoversBesideALinkedTargetAreRemovedThere) {
    const std::string dir = fixture::TempDir("atomic-leftovers-link");
    fs::create_directories(dir + "/store");
    const std::string leftover = dir + "/store/.zq-save-" + std::to_string(EndedProcess()) + "-q9";
    fixture::WriteFile(leftover, {4});
    fixture::WriteFile(dir + "/store/real.bin", {1});
    fs::create_symlink("store/real.bin", dir + "/link.bin");
    ASSERT_TRUE(WriteFileAtomic(dir + "/link.bin", {2}));
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(Listing(dir + "/store"), (std::set<std::string>{"real.bin"}));
    fs::remove_all(dir);
}

// What a signal handler does when the process is ended mid-save.
TEST(AtomicFileWriter, RemovingOpenTemporariesLeavesTheTargetAndNothingElse) {
    const std::string dir = fixture::TempDir("atomic-signal");
    const std::string path = fixture::WriteFile(dir + "/out.bin", {5, 5});
    AtomicFileWriter a(path), b(dir + "/other.bin");
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(a.Write(bytes, 3));
    ASSERT_EQ(Entries(dir), 3);
    RemoveOpenTemporaryFiles();
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"out.bin"}));
    EXPECT_FALSE(a.Commit());  // its file is gone: nothing to put in place
    EXPECT_EQ(fixture::ReadFile(path), (Bytes{5, 5}));
    RemoveOpenTemporaryFiles();  // finished writers are no longer listed
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"out.bin"}));
    fs::remove_all(dir);
}

// ------------------------------------------------------------ read-only files

TEST(IsReadOnlyFile, OnlyAnExistingFileWithoutWriteAccess) {
    const std::string dir = fixture::TempDir("read-only");
    const struct {
        const char* name;
        int mode;  // -1: not a plain file
        bool readOnly;
    } cases[] = {
        {"r--r--r--", 0444, true},  {"r--------", 0400, true},  {"---------", 0000, true}, {"rw-r--r--", 0644, false},
        {"-w-------", 0200, false}, {"----w----", 0020, false},  // root writes through any write bit
    };
    for (const auto& c : cases) {
        const std::string path = fixture::WriteFile(dir + "/" + c.name, {1});
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0);
        EXPECT_EQ(IsReadOnlyFile(path), c.readOnly) << c.name;
    }
    fs::create_symlink("r--r--r--", dir + "/link-to-read-only");
    EXPECT_TRUE(IsReadOnlyFile(dir + "/link-to-read-only"));
    EXPECT_FALSE(IsReadOnlyFile(dir + "/missing"));
    EXPECT_FALSE(IsReadOnlyFile(dir));
    EXPECT_FALSE(IsReadOnlyFile(""));
    fs::remove_all(dir);
}

// The caller decided to replace a read-only file: the save goes through and
// the file stays read-only.
TEST(IsReadOnlyFile, TheAtomicWriterStillReplacesItWhenAsked) {
    const std::string dir = fixture::TempDir("read-only-save");
    const std::string path = fixture::WriteFile(dir + "/locked.bin", {1});
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const Status written = WriteFileAtomic(path, {2, 2});
    ASSERT_TRUE(written) << written.Text();
    EXPECT_EQ(fixture::ReadFile(path), (Bytes{2, 2}));
    EXPECT_EQ(ModeOf(path), 0444u);
    fs::remove_all(dir);
}

// ------------------------------------------------------------ size limit

TEST(ReadWholeFile, AFileLargerThanAnyValidOneIsRefusedBeforeReading) {
    const std::string dir = fixture::TempDir("read-limit");
    const std::string path = dir + "/huge.zytrack";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxReadBytes + 1)), 0);  // sparse: nothing is stored
    ::close(fd);
    std::vector<uint8_t> data = {1, 2, 3};
    const Status read = ReadWholeFile(path, data);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.Text(), path + ": file is larger than 256 MB");
    EXPECT_TRUE(data.empty());
    EXPECT_LT(data.capacity(), 1u << 20);  // no room was made for it
    const Status size = CheckReadSize(path);
    EXPECT_FALSE(size);
    EXPECT_EQ(size.Message(), "file is larger than 256 MB");
    fs::remove_all(dir);
}

TEST(ReadWholeFile, TheLimitHoldsAtItsEdgeAndForFilesWithoutASize) {
    const std::string dir = fixture::TempDir("read-limit-edge");
    const std::string path = fixture::WriteFile(dir + "/ten.bin", Bytes(10, 3));
    std::vector<uint8_t> data;
    EXPECT_TRUE(ReadWholeFile(path, data, 10));
    EXPECT_EQ(data, Bytes(10, 3));
    EXPECT_TRUE(CheckReadSize(path, 10));
    EXPECT_EQ(ReadWholeFile(path, data, 9).Message(), "file is larger than 9 bytes");
    EXPECT_FALSE(CheckReadSize(path, 9));
    // An endless stream has no size to check first; the limit stops it.
    EXPECT_EQ(ReadWholeFile("/dev/zero", data, 1u << 20).Message(), "file is larger than 1 MB");
    EXPECT_TRUE(CheckReadSize("/dev/zero", 1));  // a size is only known for plain files
    EXPECT_TRUE(CheckReadSize(dir + "/missing"));
    EXPECT_EQ(ReadWholeFile(dir + "/missing", data).Message(), "cannot open: No such file or directory");
    fs::remove_all(dir);
}

// What each kind of path answers: a file, a folder, a link to each, a
// broken link and nothing at all.
TEST(FileSystemQueries, EachKindOfPathAnswersAsItIs) {
    const std::string dir = fixture::TempDir("fs-queries");
    fixture::WriteFile(dir + "/file", Bytes{1, 2, 3, 4, 5});
    fs::create_directory(dir + "/folder");
    fs::create_symlink(dir + "/file", dir + "/to-file");
    fs::create_symlink(dir + "/folder", dir + "/to-folder");
    fs::create_symlink(dir + "/gone", dir + "/broken");
    struct Case {
        const char* name;
        bool file, folder, exists, missing;
    };
    const Case cases[] = {
        {"file", true, false, true, false},     {"folder", false, true, true, false},
        {"to-file", true, false, true, false},  {"to-folder", false, true, true, false},
        {"broken", false, false, false, true},  {"nothing", false, false, false, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        EXPECT_EQ(FileExists(path), c.file) << c.name;
        EXPECT_EQ(IsFolder(path), c.folder) << c.name;
        EXPECT_EQ(PathExists(path), c.exists) << c.name;
        EXPECT_EQ(PathMissing(path), c.missing) << c.name;
        uint64_t size = 99;
        EXPECT_EQ(RegularFileSize(path, size), c.file) << c.name;
        if (c.file) {
            EXPECT_EQ(size, 5u) << c.name;
        }
    }
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(IsFolder(""));
    // A file below something that is not a folder is not missing: the path
    // cannot exist at all (ENOTDIR), which callers must not take for absent.
    EXPECT_FALSE(PathMissing(dir + "/file/below"));
}

TEST(FileSystemQueries, ExecutableAndWritableFollowTheModeBits) {
    const std::string dir = fixture::TempDir("fs-modes");
    const std::string tool = dir + "/tool";
    fixture::WriteFile(tool, Bytes{'#', '!'});
    EXPECT_FALSE(IsExecutableFile(tool));
    ::chmod(tool.c_str(), 0755);
    EXPECT_TRUE(IsExecutableFile(tool));
    EXPECT_FALSE(IsExecutableFile(dir));  // a folder's x bit is not a program
    EXPECT_TRUE(MayWriteTo(tool));
    EXPECT_TRUE(MayWriteTo(dir));
    EXPECT_FALSE(MayWriteTo(dir + "/missing/file"));
}

TEST(FileSystemChanges, FoldersRenamesRemovalsAndListings) {
    const std::string dir = fixture::TempDir("fs-changes");
    const std::string sub = dir + "/private";
    ASSERT_TRUE(MakePrivateFolder(sub));
    EXPECT_TRUE(MakePrivateFolder(sub));  // already there
    struct stat st {};
    ASSERT_EQ(::stat(sub.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(MakePrivateFolder(dir + "/no/such/parent"));

    fixture::WriteFile(sub + "/a", Bytes{'a'});
    fixture::WriteFile(sub + "/b", Bytes{'b'});
    std::vector<std::string> names;
    ASSERT_TRUE(ListFolder(sub, names));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"a", "b"}));
    EXPECT_FALSE(ListFolder(sub + "/a", names));
    EXPECT_TRUE(names.empty());

    ASSERT_TRUE(RenamePath(sub + "/a", sub + "/b"));  // replaces b
    EXPECT_EQ(fixture::ReadFile(sub + "/b"), Bytes{'a'});
    EXPECT_FALSE(RenamePath(sub + "/a", sub + "/c"));
    EXPECT_EQ(errno, ENOENT);

    EXPECT_TRUE(RemoveFile(sub + "/b"));
    EXPECT_TRUE(RemoveFile(sub + "/b"));  // gone already counts as gone
    EXPECT_FALSE(PathExists(sub + "/b"));
    EXPECT_FALSE(RemoveFile(sub));  // a folder is not removed as a file
    EXPECT_TRUE(IsFolder(sub));
}

TEST(FileSystemQueries, StatusOfPathDescribesALinkNotWhatItLeadsTo) {
    const std::string dir = fixture::TempDir("fs-status");
    fixture::WriteFile(dir + "/file", Bytes{1});
    ::chmod((dir + "/file").c_str(), 0640);
    fs::create_directory_symlink(dir, dir + "/link");
    PathStatus file, link, folder;
    ASSERT_TRUE(StatusOfPath(dir + "/file", file));
    EXPECT_TRUE(file.RegularFile);
    EXPECT_FALSE(file.Link);
    EXPECT_EQ(file.Permissions, 0640u);
    EXPECT_EQ(file.Owner, CurrentUserId());
    EXPECT_LE(std::llabs(file.ModifiedSec - static_cast<int64_t>(std::time(nullptr))), 5);
    ASSERT_TRUE(StatusOfPath(dir + "/link", link));
    EXPECT_TRUE(link.Link);
    EXPECT_FALSE(link.Folder);
    ASSERT_TRUE(StatusOfPath(dir, folder));
    EXPECT_TRUE(folder.Folder);
    EXPECT_FALSE(StatusOfPath(dir + "/missing", folder));
    ASSERT_TRUE(SetPermissions(dir + "/file", 0600));
    ASSERT_TRUE(StatusOfPath(dir + "/file", file));
    EXPECT_EQ(file.Permissions, 0600u);
}

TEST(FileSystemChanges, APrivateFileIsReadableByItsOwnerOnlyWhateverItReplaces) {
    const std::string dir = fixture::TempDir("fs-private");
    const std::string path = dir + "/copy";
    fixture::WriteFile(path, Bytes{1});
    ::chmod(path.c_str(), 0644);
    const mode_t mask = ::umask(0);
    const bool written = WritePrivateFileAtomic(path, Bytes{2, 3}).IsOk();
    ::umask(mask);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fixture::ReadFile(path), (Bytes{2, 3}));
    EXPECT_EQ(Entries(dir), 1);
}

// A lock is held by one FileLock at a time, in this process or another, and
// lets go when its process ends however it ends.
TEST(FileLock, OneHolderAtATimeUntilItsProcessEnds) {
    const std::string dir = fixture::TempDir("fs-lock");
    const std::string path = dir + "/a.lock";
    // Another process, started before the lock exists (a child would share
    // a lock it inherits), reports what it sees when told to look.
    int ask[2], tell[2];
    ASSERT_EQ(::pipe(ask), 0);
    ASSERT_EQ(::pipe(tell), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        FileLock lock;
        for (int look = 0; look < 2; ++look) {
            char go = 0;
            if (::read(ask[0], &go, 1) != 1) ::_exit(1);
            const FileLock::Result r = lock.TryLock(path);
            const char seen = r == FileLock::Result::Busy ? 'b' : r == FileLock::Result::Locked ? 'l' : 'x';
            if (::write(tell[1], &seen, 1) != 1) ::_exit(1);
        }
        // Holds the lock until told to end, so the test sees it held by
        // another process rather than racing the exit.
        char end = 0;
        if (::read(ask[0], &end, 1) != 1) ::_exit(1);
        ::_exit(0);  // ends holding it: the kernel lets go
    }
    auto look = [&] {
        char go = 'g', seen = 0;
        EXPECT_EQ(::write(ask[1], &go, 1), 1);
        EXPECT_EQ(::read(tell[0], &seen, 1), 1);
        return seen;
    };

    FileLock first, second;
    EXPECT_EQ(first.Create(path), FileLock::Result::Locked);
    EXPECT_EQ(second.Create(path), FileLock::Result::Failed);  // there already
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(second.TryLock(path), FileLock::Result::Busy);
    EXPECT_FALSE(second.Held());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(look(), 'b');
    first.Release();
    EXPECT_EQ(look(), 'l');
    EXPECT_EQ(second.TryLock(path), FileLock::Result::Busy);  // the other process has it now
    const char end = 'e';
    EXPECT_EQ(::write(ask[1], &end, 1), 1);
    ::waitpid(child, nullptr, 0);
    for (int fd : {ask[0], ask[1], tell[0], tell[1]}) ::close(fd);
    EXPECT_EQ(second.TryLock(path), FileLock::Result::Locked);

    // Removed while held: the file is gone and a later look finds nothing.
    EXPECT_TRUE(second.StillAt(path));
    second.RemoveAndRelease(path);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(first.TryLock(path), FileLock::Result::Missing);
    // A lock on a file that was replaced since guards nothing.
    ASSERT_EQ(first.Create(path), FileLock::Result::Locked);
    fixture::WriteFile(dir + "/other", Bytes{});
    ASSERT_EQ(::rename((dir + "/other").c_str(), path.c_str()), 0);
    EXPECT_FALSE(first.StillAt(path));
    // A link is never followed to a lock.
    fs::create_symlink(path, dir + "/link.lock");
    EXPECT_EQ(second.TryLock(dir + "/link.lock"), FileLock::Result::Failed);
}

TEST(FileSystemProcesses, OnlyARealProcessIdNamesARunningProcess) {
    EXPECT_EQ(CurrentProcessId(), static_cast<int32_t>(::getpid()));
    EXPECT_TRUE(ProcessExists(CurrentProcessId()));
    EXPECT_TRUE(ProcessExists(1));  // init runs as another user: still running
    EXPECT_FALSE(ProcessExists(0));
    EXPECT_FALSE(ProcessExists(-1));
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(ProcessExists(static_cast<int32_t>(child)));
}

TEST(FileSystemNames, ControlCharactersAreFoundAnywhereInTheText) {
    using namespace std::string_literals;
    EXPECT_FALSE(HasControlCharacters(""));
    EXPECT_FALSE(HasControlCharacters("Demo track.zytrack"));
    EXPECT_FALSE(HasControlCharacters("H\xC3\xB6he/\xE5\xB1\xB1.png"));  // UTF-8 is a name like any other
    for (const std::string& bad :
         {"victim.zytrack\0.png"s, "\0"s, "a\nb"s, "tab\there"s, "end\r"s, "\x1b[2J"s, "del\x7f"s, "\x01start"s}) {
        EXPECT_TRUE(HasControlCharacters(bad)) << bad.size();
    }
}

}  // namespace
}  // namespace zq

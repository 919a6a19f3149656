// Which editor a recovery copy belongs to. A copy is held by the editor that
// locks its lock file, not by whichever process has the PID in its name: a
// crashed editor's copy survives the next editor that gets the same PID (in
// a PID namespace every editor is process 1), two editors running at once
// never take or remove each other's copies, old copies named by PID alone
// are still offered, and pairs nobody can read go once they are old.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "workflow/Recovery.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kDay = 24 * 60 * 60;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

RecoveryDocument Document(const std::string& content) {
    RecoveryDocument doc;
    doc.bytes = Bytes(content);
    doc.extension = kRecoverTrackExtension;
    doc.originalPath = "/home/user/tracks/Demo.zytrack";
    doc.displayName = "Demo";
    return doc;
}

std::string Folder(const std::string& name) { return fixture::TempDir("recovery-" + name) + "/recovery/"; }

std::string Content(const std::string& path) {
    const fixture::Bytes bytes = fixture::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(folder)) names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the modification time of every file of `name` to `days` ago.
void Age(const std::string& folder, const std::string& name, int64_t days) {
    const timespec when[2] = {{std::time(nullptr) - days * kDay, 0}, {std::time(nullptr) - days * kDay, 0}};
    for (const char* extension : {".info", ".zytrack", ".zytera", ".lock"})
        ::utimensat(AT_FDCWD, (folder + name + extension).c_str(), when, 0);
}

// A child process that runs until Finish(): its PID is taken while it runs.
class ChildProcess {
public:
    ChildProcess() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[1]);
            char byte;
            while (::read(fds[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(fds[0]);
        release_ = fds[1];
    }
    ~ChildProcess() { Finish(); }
    int32_t Pid() const { return static_cast<int32_t>(pid_); }
    void Finish() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

int32_t DeadPid() {
    ChildProcess child;
    const int32_t pid = child.Pid();
    child.Finish();
    return pid;
}

// ------------------------------------------------------------------ editors as process 1

constexpr int kNoNamespace = 125;

bool WriteSmall(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Without the privilege for a PID namespace alone, a user namespace comes
// with it, mapping this user to itself so that its files stay its own.
bool EnterPidNamespace() {
    if (::unshare(CLONE_NEWPID) == 0) return true;
    const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return false;
    return WriteSmall("/proc/self/setgroups", "deny") && WriteSmall("/proc/self/uid_map", uid + " " + uid + " 1") &&
           WriteSmall("/proc/self/gid_map", gid + " " + gid + " 1");
}

// One editor's run, in a process of its own: the function gets the PID its
// files are named by and returns 0 when all it saw was right (another
// number says which check failed). Ending with ::_exit is a crash: nothing
// is cleaned up and the kernel lets go of the lock.
using EditorRun = std::function<int(int32_t pid)>;

// Runs `run` as process 1 of a new PID namespace, as a container starts
// an editor. Where this system allows no such namespace, as a plain child
// process whose files are named as process 1's would be.
class EditorProcess {
public:
    explicit EditorProcess(const EditorRun& run) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (!EnterPidNamespace()) ::_exit(run(1));  // the PID faked
        const pid_t inner = ::fork();
        if (inner == 0) ::_exit(::getpid() == 1 ? run(1) : 99);
        int status = 0;
        ::waitpid(inner, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 98);
    }
    // The run's exit code.
    int Wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~EditorProcess() { Wait(); }

private:
    pid_t pid_ = -1;
};

// Whether this system lets a process start a PID namespace (as root, or
// through a user namespace); the tests run either way.
bool PidNamespacesWork() {
    static const int answer = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(EnterPidNamespace() ? 0 : kNoNamespace);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    }();
    return answer == 1;
}

// A copy left the way the editors before the lock left them: named by the
// writer's PID alone, without a lock file. Written here from the layout, not
// through the writer.
void WriteOldPair(const std::string& folder, int32_t pid, const std::string& content) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char b : content) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    char checksum[32];
    std::snprintf(checksum, sizeof checksum, "%llx", static_cast<unsigned long long>(hash));
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    const std::string stem = folder + std::to_string(pid);
    fixture::WriteFile(stem + ".zytrack", Bytes(content));
    const std::string info = "[ZyntraQuarrex Recovery]\nOriginalPath=/home/u/Old.zytrack\nDisplayName=Old\nWriterPid=" +
                             std::to_string(pid) + "\nTime=1797622925\nLocalTime=2026-12-18 19:42:05\nSize=" +
                             std::to_string(content.size()) + "\nChecksum=" + checksum + "\n";
    fixture::WriteFile(stem + ".info", Bytes(info));
}

TEST(RecoveryLocks, ACrashedEditorsCopySurvivesTheNextEditorWithTheSamePid) {
    if (!PidNamespacesWork()) std::printf("(no PID namespace here: the editors' PID is faked)\n");
    const std::string folder = Folder("pid-one");

    // The first editor, process 1, keeps a copy of its edit and crashes.
    EditorProcess crashed([&](int32_t pid) {
        RecoveryWriter writer(folder, NewRecoveryName(pid));
        writer.Write(Document("crashed work"));
        writer.WaitIdle();
        if (!writer.LastError().empty()) return 1;
        ::_exit(0);
    });
    ASSERT_EQ(crashed.Wait(), 0);
    const std::vector<RecoveryEntry> left = FindRecoverable(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].pid, 1);
    const std::string copy = left[0].copyPath;

    // The next one, process 1 again: offered the copy, it closes the dialog
    // without an answer, edits (its first copy goes beside, not over, the
    // crashed one) and exits cleanly.
    EditorProcess next([&](int32_t pid) {
        RecoveryWriter writer(folder, NewRecoveryName(pid));
        if (!writer.Prepare()) return 1;
        const std::vector<RecoveryEntry> found = FindRecoverable(folder, pid);
        if (found.size() != 1 || Content(found[0].copyPath) != "crashed work") return 2;
        RecoveryEntry mine;
        if (!writer.Claim(found[0], mine) || !ReleaseRecovery(mine, found[0])) return 3;
        writer.Write(Document("first edit"));
        writer.WaitIdle();
        if (!writer.LastError().empty()) return 4;
        if (!fs::exists(folder + writer.Name() + ".zytrack")) return 5;
        if (Content(copy) != "crashed work") return 6;
        writer.Remove();
        return 0;
    });
    ASSERT_EQ(next.Wait(), 0);

    // Offered at the start after that, and nothing else is left (the claim
    // took the crashed editor's lock file with it).
    const std::vector<RecoveryEntry> still = FindRecoverable(folder);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].copyPath, copy);
    EXPECT_EQ(Content(copy), "crashed work");
    const std::string name = still[0].name;
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{name + ".info", name + ".zytrack"}));
}

TEST(RecoveryLocks, TwoEditorsRunningAtOnceNeverTakeOrRemoveEachOthersCopies) {
    const std::string folder = Folder("two-at-once");
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);

    // The first editor keeps a copy, then runs until told to crash.
    EditorProcess first([&](int32_t pid) {
        RecoveryWriter writer(folder, NewRecoveryName(pid));
        writer.Write(Document("first's work"));
        writer.WaitIdle();
        if (!writer.LastError().empty()) return 1;
        char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1) return 2;
        // (Not for ever: a test that failed before saying go ends it too.)
        pollfd wait = {go[0], POLLIN, 0};
        ::poll(&wait, 1, 30000);
        ::_exit(0);
    });
    // The only writer left is the editor: should it fail first, the read
    // below ends instead of waiting.
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    std::string name;
    for (const std::string& file : FilesIn(folder))
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".lock") == 0) name = file.substr(0, file.size() - 5);
    ASSERT_FALSE(name.empty());
    const std::string info = folder + name + ".info", copy = folder + name + ".zytrack";
    // Its side file cut short, as if caught mid-write, and made look old:
    // still never removed while it runs.
    const std::string wholeInfo = Content(info);
    fs::resize_file(info, 20);
    Age(folder, name, 40);

    EditorProcess second([&](int32_t pid) {
        RecoveryWriter writer(folder, NewRecoveryName(pid));
        if (!writer.Prepare()) return 1;
        if (RemoveUnreadableRecovery(folder, std::time(nullptr), pid) != 0) return 2;
        if (!fs::exists(info) || !fs::exists(copy)) return 3;
        fixture::WriteFile(info, Bytes(wholeInfo));  // whole again: still not offered while it runs
        if (!FindRecoverable(folder, pid).empty()) return 4;
        RecoveryEntry theirs;
        theirs.name = name;
        theirs.infoPath = info;
        theirs.copyPath = copy;
        theirs.pid = 1;
        RecoveryEntry mine;
        if (writer.Claim(theirs, mine)) return 5;
        if (!fs::exists(info) || Content(copy) != "first's work") return 6;
        writer.Write(Document("second's work"));
        writer.WaitIdle();
        if (Content(copy) != "first's work") return 7;
        writer.Remove();
        return 0;
    });
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(Content(copy), "first's work");

    // Once the first has crashed its copy is there for whoever starts next.
    byte = 'g';
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    EXPECT_EQ(first.Wait(), 0);
    const std::vector<RecoveryEntry> found = FindRecoverable(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, name);
    EXPECT_EQ(Content(found[0].copyPath), "first's work");
    for (int fd : {ready[0], go[0], go[1]}) ::close(fd);
}

TEST(RecoveryLocks, ALiveEditorsCopyIsHeldByItsLockWhateverItsPid) {
    const std::string folder = Folder("live");
    // Two editors of one PID in one process: only the lock tells them apart.
    RecoveryWriter first(folder, NewRecoveryName(1)), second(folder, NewRecoveryName(1));
    first.Write(Document("first's work"));
    first.WaitIdle();
    ASSERT_TRUE(second.Prepare());
    EXPECT_TRUE(FindRecoverable(folder, 1).empty());
    EXPECT_TRUE(FindRecoverable(folder, 2).empty());

    // Its lock file removed behind its back (a clean-up tool): the next
    // write takes the lock again before the copy lands.
    fs::remove(folder + first.Name() + ".lock");
    first.Write(Document("first's work, later"));
    first.WaitIdle();
    EXPECT_TRUE(fs::exists(folder + first.Name() + ".lock"));
    EXPECT_TRUE(FindRecoverable(folder, 1).empty());

    second.Remove();  // removes only its own
    EXPECT_EQ(Content(folder + first.Name() + ".zytrack"), "first's work, later");
}

TEST(RecoveryLocks, OldCopiesNamedByPidAloneAreStillOffered) {
    ChildProcess running;
    struct Case {
        const char* what;
        int32_t pid;
        int32_t ownPid;
        bool offered;
    };
    const Case cases[] = {
        {"its writer has ended", DeadPid(), OwnProcessId(), true},
        {"another process has its PID now", running.Pid(), OwnProcessId(), false},
        // In a PID namespace: an old copy of process 1 found by process 1.
        {"this editor has its PID now", running.Pid(), running.Pid(), true},
    };
    for (const Case& c : cases) {
        const std::string folder = Folder("old");
        WriteOldPair(folder, c.pid, "old work");
        const std::vector<RecoveryEntry> found = FindRecoverable(folder, c.ownPid);
        ASSERT_EQ(found.size(), c.offered ? 1u : 0u) << c.what;
        if (!c.offered) {
            RecoveryEntry entry;
            entry.name = std::to_string(c.pid);
            entry.pid = c.pid;
            entry.infoPath = folder + entry.name + ".info";
            entry.copyPath = folder + entry.name + ".zytrack";
            RecoveryEntry claimed;
            EXPECT_FALSE(ClaimRecovery(entry, claimed, NewRecoveryName(c.ownPid))) << c.what;
            fs::resize_file(entry.infoPath, 10);
            Age(folder, entry.name, 40);
            EXPECT_EQ(RemoveUnreadableRecovery(folder, std::time(nullptr), c.ownPid), 0) << c.what;
            EXPECT_TRUE(fs::exists(entry.copyPath)) << c.what;
            continue;
        }
        EXPECT_EQ(found[0].name, std::to_string(c.pid)) << c.what;
        EXPECT_EQ(found[0].pid, c.pid) << c.what;
        EXPECT_EQ(found[0].displayName, "Old") << c.what;
        EXPECT_EQ(found[0].originalPath, "/home/u/Old.zytrack") << c.what;
        // Claimed, it takes the new editor's name.
        RecoveryWriter editor(folder, NewRecoveryName(c.ownPid));
        RecoveryEntry mine;
        ASSERT_TRUE(editor.Claim(found[0], mine)) << c.what;
        EXPECT_EQ(Content(folder + editor.Name() + ".zytrack"), "old work") << c.what;
        EXPECT_FALSE(fs::exists(found[0].infoPath)) << c.what;
    }
}

// ------------------------------------------------------------------ clean-up

TEST(RecoveryLocks, APairNobodyCanReadGoesOnceItIsThirtyDaysOld) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& copy, const std::string& info);
    };
    const Case cases[] = {
        {"side file cut short", [](const std::string&, const std::string& info) { fs::resize_file(info, 12); }},
        {"copy missing", [](const std::string& copy, const std::string&) { fs::remove(copy); }},
        {"side file missing", [](const std::string&, const std::string& info) { fs::remove(info); }},
        {"copy does not match", [](const std::string& copy, const std::string&) { fs::resize_file(copy, 2); }},
        {"a NUL in a name",
         [](const std::string&, const std::string& info) {
             std::string text = Content(info);
             text.replace(text.find("DisplayName=Demo"), 16, "DisplayName=De%00mo");
             fixture::WriteFile(info, Bytes(text));
         }},
    };
    for (const Case& c : cases) {
        for (const int64_t days : {29, 31}) {
            const std::string folder = Folder("stale");
            const std::string name = NewRecoveryName();
            {
                RecoveryWriter writer(folder, name);  // ends without Remove: as after a crash
                writer.Write(Document("TRACK"));
            }
            c.damage(folder + name + ".zytrack", folder + name + ".info");
            Age(folder, name, days);
            ASSERT_TRUE(FindRecoverable(folder).empty()) << c.what;
            const int removed = RemoveUnreadableRecovery(folder, std::time(nullptr));
            EXPECT_EQ(removed, days > 30 ? 1 : 0) << c.what << ", " << days << " days";
            EXPECT_EQ(fs::is_empty(folder), days > 30) << c.what << ", " << days << " days";
            // Said once: there is nothing left to remove the next time.
            EXPECT_EQ(RemoveUnreadableRecovery(folder, std::time(nullptr)), 0) << c.what;
        }
    }
}

TEST(RecoveryLocks, TheCleanUpLeavesWhatCanBeReadOrIsHeldAndSweepsLeftoverLocks) {
    const std::string folder = Folder("sweep");
    // A readable pair of a dead editor, however old: it is offered instead.
    const std::string readable = NewRecoveryName();
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("keep me"), readable));
    Age(folder, readable, 400);
    // A running editor's damaged, old pair.
    RecoveryWriter live(folder);
    live.Write(Document("live"));
    live.WaitIdle();
    fs::resize_file(folder + live.Name() + ".info", 5);
    Age(folder, live.Name(), 400);
    // The lock file of an editor that died with nothing to recover.
    const std::string leftover = NewRecoveryName();
    fixture::WriteFile(folder + leftover + ".lock", {});
    // And a running editor with nothing to recover yet.
    RecoveryWriter idle(folder);
    ASSERT_TRUE(idle.Prepare());

    EXPECT_EQ(RemoveUnreadableRecovery(folder, std::time(nullptr)), 0);
    std::vector<std::string> expected = {readable + ".info",    readable + ".zytrack",    live.Name() + ".info",
                                         live.Name() + ".lock", live.Name() + ".zytrack", idle.Name() + ".lock"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(folder), expected);
    EXPECT_EQ(FindRecoverable(folder).size(), 1u);
}

TEST(RecoveryLocks, TheCleanUpMessageSaysHowManyWent) {
    EXPECT_EQ(RecoveryCleanupMessage(1), "Removed 1 recovery copy that could not be read and was older than 30 days.");
    EXPECT_EQ(RecoveryCleanupMessage(3),
              "Removed 3 recovery copies that could not be read and were older than 30 days.");
}

}  // namespace
}  // namespace zq

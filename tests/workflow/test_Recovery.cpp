// Recovery copies: where they live, that a copy reads back as written, that
// only copies of editors no longer running are offered, that one claimant
// wins, and that the background writer keeps only the newest request and
// never lets a copy land after Remove.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.h"
#include "workflow/Recovery.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable, which differs from setting it to an empty string. The old
    // value is copied before the change, because the pointer from getenv may not stay valid once
    // the environment is modified. tzset then makes the C library pick up a changed TZ.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
        ::tzset();
    }
    // An empty optional means the variable did not exist before, so it is removed again instead of
    // being left behind as an empty string.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
        ::tzset();
    }

private:
    // Just the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A child process that runs until Finish(): its PID is taken while it runs
// and free once it has been reaped.
class ChildProcess {
public:
    // The child blocks reading a pipe whose write end the parent holds. It closes its own copy of
    // that end first, since a read reports end of file only when no write end is open anywhere. If
    // pipe or fork fails, the PID stays at -1.
    ChildProcess() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[1]);
            char byte;
            // A signal can interrupt the read, so EINTR is retried. End of file returns 0 and
            // leaves the loop, after which _exit skips the exit handlers and buffered output
            // inherited from the test process.
            while (::read(fds[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(fds[0]);
        // Holding this descriptor open is what keeps the child running.
        release_ = fds[1];
    }
    ~ChildProcess() { Finish(); }
    int32_t Pid() const { return static_cast<int32_t>(pid_); }
    // The pipe must be closed before waitpid, otherwise the parent would wait for a child that is
    // still waiting for the parent. Reaping matters too, because a zombie still occupies its PID.
    // Both members are reset, so the destructor does nothing after an explicit call.
    void Finish() {
        if (release_ >= 0) ::close(release_);  // the child's read returns and it exits
        release_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

// Gives the PID of a process that has run and been reaped, for copies that should look left over.
// The PID is read before Finish, which resets it to -1.
int32_t DeadPid() {
    ChildProcess child;
    const int32_t pid = child.Pid();
    child.Finish();
    return pid;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The path and name are fixed, so tests vary the content and, through the extension, the kind.
RecoveryDocument Document(const std::string& content, const char* extension = kRecoverTrackExtension) {
    RecoveryDocument doc;
    doc.bytes = Bytes(content);
    doc.extension = extension;
    doc.originalPath = "/home/user/tracks/Demo.zytrack";
    doc.displayName = "Demo";
    return doc;
}

// The trailing slash is required, because the tests build file paths by appending the PID and
// extension directly to this string.
std::string Folder(const std::string& name) { return fixture::TempDir("recovery-" + name) + "/recovery/"; }

std::string ReadText(const std::string& path) {
    const fixture::Bytes bytes = fixture::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// ------------------------------------------------------------------ folder

TEST(Recovery, FolderComesFromXdgStateHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    // An absolute XDG path wins, with or without its trailing slash. An unset, empty or relative
    // one falls back to HOME, and with neither usable the result is an empty folder name.
    const Case cases[] = {
        {"/x/state", "/home/u", "/x/state/ZyntraQuarrex/recovery/"},
        {"/x/state/", "/home/u", "/x/state/ZyntraQuarrex/recovery/"},
        {nullptr, "/home/u", "/home/u/.local/state/ZyntraQuarrex/recovery/"},
        {"", "/home/u/", "/home/u/.local/state/ZyntraQuarrex/recovery/"},
        {"relative/state", "/home/u", "/home/u/.local/state/ZyntraQuarrex/recovery/"},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecoveryFolderFor(c.xdg, c.home), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
    // The cases above pass both values in directly; this part checks that RecoveryFolder reads
    // them from the real environment.
    ScopedEnv xdg("XDG_STATE_HOME", "/from/the/environment");
    EXPECT_EQ(RecoveryFolder(), "/from/the/environment/ZyntraQuarrex/recovery/");
}

// ------------------------------------------------------------------ writing and reading back

TEST(Recovery, ACopyAndItsSideFileReadBackForEachKind) {
    struct Case {
        const char* extension;
        RecoveryKind kind;
    };
    for (const Case& c :
         {Case{kRecoverTrackExtension, RecoveryKind::Track}, Case{kRecoverTerrainExtension, RecoveryKind::Terrain}}) {
        const std::string folder = Folder("readback");
        const int32_t pid = DeadPid();
        // The explicit length of 13 keeps the bytes after the embedded NUL; without it the content
        // would end after "ZYNT".
        RecoveryDocument doc = Document(std::string("ZYNT\0\x01\xff bytes", 13), c.extension);
        // Any byte a Linux file name may hold, including ones that would
        // start a new line of the side file.
        doc.originalPath = "/tmp/odd\nWriterPid=1\r%41 \xc3\xa9/Demo.zytrack";
        // A percent sign with nothing behind it must read back unchanged, just as the "%41" in the
        // path above must not come back as "A".
        doc.displayName = "D\xc3\xa9mo 100%";
        // The clock is read on both sides of the write, so the stored time can be checked as a
        // range even if a second ticks over in between.
        const int64_t before = std::time(nullptr);
        std::string error;
        ASSERT_TRUE(WriteRecoveryCopy(folder, doc, pid, &error)) << error;
        const int64_t after = std::time(nullptr);

        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // Copies hold unsaved user work, so the folder is open to its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        const std::vector<RecoveryEntry> found = FindRecoverable(folder);
        ASSERT_EQ(found.size(), 1u) << c.extension;
        const RecoveryEntry& e = found[0];
        // The path above contains a "WriterPid=1" line of its own; if it were stored raw, it could
        // be mistaken for the real PID here.
        EXPECT_EQ(e.pid, pid);
        EXPECT_EQ(e.copyPath, folder + std::to_string(pid) + c.extension);
        EXPECT_EQ(e.infoPath, folder + std::to_string(pid) + ".info");
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.originalPath, doc.originalPath);
        EXPECT_EQ(e.displayName, doc.displayName);
        EXPECT_GE(e.time, before);
        EXPECT_LE(e.time, after);
        EXPECT_EQ(fixture::ReadFile(e.copyPath), doc.bytes);

        const std::string info = ReadText(e.infoPath);
        // Searching with a newline on both sides matches a complete line, so a longer number or a
        // key in the middle of a value does not count.
        EXPECT_NE(info.find("\nWriterPid=" + std::to_string(pid) + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("\nTime=" + std::to_string(e.time) + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("\nLocalTime="), std::string::npos) << info;
    }
}

// An editor has one copy per PID whatever its kind, so writing the terrain must also delete the
// track file, whose name differs by extension.
TEST(Recovery, AnotherKindFromTheSameEditorReplacesTheFirst) {
    const std::string folder = Folder("kinds");
    const int32_t pid = DeadPid();
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("track"), pid));
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("terrain", kRecoverTerrainExtension), pid));
    EXPECT_FALSE(fs::exists(folder + std::to_string(pid) + ".zytrack"));
    const std::vector<RecoveryEntry> found = FindRecoverable(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, RecoveryKind::Terrain);
}

TEST(Recovery, AnUnknownKindOrAnUnwritableFolderIsRefusedWithAReason) {
    const std::string base = fixture::TempDir("recovery-refused");
    // A regular file sits where a parent folder is needed, so creating the folder fails even for a
    // user whom permissions would not stop.
    fixture::WriteFile(base + "/file", Bytes("x"));
    std::string error;
    EXPECT_FALSE(WriteRecoveryCopy(base + "/file/recovery/", Document("x"), DeadPid(), &error));
    EXPECT_NE(error.find(base + "/file"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(WriteRecoveryCopy(base + "/ok/", Document("x", ".txt"), DeadPid(), &error));
    EXPECT_FALSE(error.empty());
    // An empty folder name is refused as well, and the call works without an error string.
    EXPECT_FALSE(WriteRecoveryCopy("", Document("x"), DeadPid()));
}

TEST(Recovery, APairThatDoesNotMatchIsNotOffered) {
    // Each case spoils one half of a good pair. The replacement "TRACK-B" has the same seven-byte
    // length as "TRACK-A", so comparing sizes would not be enough to notice it.
    struct Case {
        const char* what;
        void (*damage)(const std::string& copy, const std::string& info);
    };
    const Case cases[] = {
        {"side file missing", [](const std::string&, const std::string& info) { fs::remove(info); }},
        {"copy missing", [](const std::string& copy, const std::string&) { fs::remove(copy); }},
        {"copy replaced by other bytes of the same length",
         [](const std::string& copy, const std::string&) { fixture::WriteFile(copy, Bytes("TRACK-B")); }},
        {"side file not ours",
         [](const std::string&, const std::string& info) { fixture::WriteFile(info, Bytes("OriginalPath=/x\n")); }},
    };
    for (const Case& c : cases) {
        const std::string folder = Folder("mismatch");
        const int32_t pid = DeadPid();
        ASSERT_TRUE(WriteRecoveryCopy(folder, Document("TRACK-A"), pid));
        // The pair must be offered before the damage, or the empty result afterwards would prove
        // nothing.
        ASSERT_EQ(FindRecoverable(folder).size(), 1u);
        c.damage(folder + std::to_string(pid) + ".zytrack", folder + std::to_string(pid) + ".info");
        EXPECT_TRUE(FindRecoverable(folder).empty()) << c.what;
    }
}

// ------------------------------------------------------------------ only dead writers

TEST(Recovery, ACopyOfARunningEditorIsNeverOffered) {
    const std::string folder = Folder("live");
    // This process counts as a running editor too, so its own copy is not offered to it.
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("ours"), OwnProcessId()));
    EXPECT_TRUE(FindRecoverable(folder).empty());

    ChildProcess other;
    ASSERT_GT(other.Pid(), 0);
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("theirs"), other.Pid()));
    EXPECT_TRUE(FindRecoverable(folder).empty());

    other.Finish();  // exited and reaped: its copy is left over
    const std::vector<RecoveryEntry> found = FindRecoverable(folder);
    // The copy of this still running process stays in the folder, so a single result shows that
    // each writer is judged separately.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(fixture::ReadFile(found[0].copyPath), Bytes("theirs"));
}

// ------------------------------------------------------------------ claiming

TEST(Recovery, OfTwoEditorsClaimingOneCopyExactlyOneWins) {
    // The second child inherits the first one's pipe end when it is forked. Locals are destroyed
    // in reverse order, so the second exits and drops that end before the first is waited for;
    // finishing the first one earlier would hang.
    const ChildProcess first, second;  // two running editors' PIDs
    // Which thread wins depends on scheduling, so the race is repeated with a new folder and copy
    // each time.
    for (int round = 0; round < 50; ++round) {
        const std::string folder = Folder("race");
        const int32_t dead = DeadPid();
        ASSERT_TRUE(WriteRecoveryCopy(folder, Document("unsaved work"), dead));
        const std::vector<RecoveryEntry> found = FindRecoverable(folder);
        ASSERT_EQ(found.size(), 1u);

        std::atomic<int> ready{0};
        bool won[2] = {false, false};
        RecoveryEntry claimed[2];
        const int32_t pids[2] = {first.Pid(), second.Pid()};
        // Each thread counts itself in and spins until both have arrived, so the two claims start
        // as close together as possible. Each writes its own array slots, which are read after the
        // joins.
        auto claim = [&](int i) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            won[i] = ClaimRecovery(found[0], claimed[i], pids[i]);
        };
        std::thread a(claim, 0), b(claim, 1);
        a.join();
        b.join();
        // This fails both when the two claims succeed and when neither does, since a lost copy is
        // as bad as a shared one.
        ASSERT_NE(won[0], won[1]) << "round " << round;
        const int winner = won[0] ? 0 : 1;
        const std::string loser = std::to_string(pids[1 - winner]);
        EXPECT_EQ(fixture::ReadFile(claimed[winner].copyPath), Bytes("unsaved work"));
        // A claim moves the copy to a name carrying the claimant's PID, which is how later
        // searches see it as belonging to a running editor.
        EXPECT_EQ(claimed[winner].copyPath, folder + std::to_string(pids[winner]) + ".zytrack");
        EXPECT_TRUE(fs::exists(claimed[winner].infoPath));
        EXPECT_FALSE(fs::exists(found[0].copyPath));
        EXPECT_FALSE(fs::exists(found[0].infoPath));
        // The losing claim must leave neither half of a pair under its own PID.
        EXPECT_FALSE(fs::exists(folder + loser + ".zytrack"));
        EXPECT_FALSE(fs::exists(folder + loser + ".info"));
        // The winner runs: nobody else is offered the copy now.
        EXPECT_TRUE(FindRecoverable(folder).empty());
    }
}

TEST(Recovery, AClaimedCopyCanBeGivenBackOrDiscarded) {
    const std::string folder = Folder("release");
    const int32_t dead = DeadPid();
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("work"), dead));
    const RecoveryEntry found = FindRecoverable(folder).at(0);

    RecoveryEntry claimed;
    // Without a PID argument the claim is made for this process.
    ASSERT_TRUE(ClaimRecovery(found, claimed));
    EXPECT_EQ(claimed.pid, OwnProcessId());
    EXPECT_EQ(claimed.originalPath, found.originalPath);
    EXPECT_TRUE(FindRecoverable(folder).empty());
    // A second claim of the same entry finds it gone.
    RecoveryEntry again;
    // The claim moved the files away from the paths in this entry, so it fails even though the
    // entry itself still looks complete.
    EXPECT_FALSE(ClaimRecovery(found, again, DeadPid()));

    // The dialog closed without an answer: offered again next time.
    ASSERT_TRUE(ReleaseRecovery(claimed, found));
    // Releasing moves the pair back under the dead editor's PID, which makes it recoverable again.
    const std::vector<RecoveryEntry> back = FindRecoverable(folder);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].copyPath, found.copyPath);

    // The first entry is usable again because the release restored the very same paths.
    ASSERT_TRUE(ClaimRecovery(found, claimed));
    DiscardRecovery(claimed);
    // Discarding removes the copy and its side file but leaves the folder in place.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(Recovery, AClaimNeverReplacesTheEditorsOwnCopy) {
    const std::string folder = Folder("own");
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("left over"), DeadPid()));
    const RecoveryEntry found = FindRecoverable(folder).at(0);
    // This copy takes the name a claim by this process would move to, so the claim has to fail
    // instead of overwriting it.
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("mine"), OwnProcessId()));
    RecoveryEntry claimed;
    EXPECT_FALSE(ClaimRecovery(found, claimed));
    EXPECT_EQ(fixture::ReadFile(folder + std::to_string(OwnProcessId()) + ".zytrack"), Bytes("mine"));
    // The one result is the left-over copy, still available after the failed claim; the other
    // belongs to a running process and is not listed.
    EXPECT_EQ(FindRecoverable(folder).size(), 1u);
}

// ------------------------------------------------------------------ background writer

// A store that holds the first write until Open(), and records every write.
class GatedStore {
public:
    // The returned function refers to this object, so the gate must outlive the writer using it.
    // The tests declare the gate first, which makes it the later one to be destroyed.
    RecoveryWriter::Store Store() {
        return [this](const std::string& folder, const RecoveryDocument& doc, int32_t pid, std::string* error) {
            {
                // The content is recorded before waiting, so a held write already shows up in
                // Stored. The wait gives up the mutex, which lets Open and Stored take it
                // meanwhile.
                std::unique_lock<std::mutex> lock(mutex_);
                stored_.emplace_back(doc.bytes.begin(), doc.bytes.end());
                changed_.notify_all();
                changed_.wait(lock, [this] { return open_; });
            }
            // The lock has been released by now, so the real disk write does not block the other
            // methods.
            return WriteRecoveryCopy(folder, doc, pid, error);
        };
    }
    // Returns once a write has entered the store. From then on that write is under way, and later
    // requests queue behind it instead of replacing it.
    void WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !stored_.empty(); });
    }
    // The gate stays open for good, so later writes pass straight through. Tests and store share
    // one condition variable with different conditions, hence notify_all.
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::string> Stored() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stored_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::vector<std::string> stored_;
};

// "first" is held in the store while "second" waits, and "third" takes its place. Opening the gate
// therefore leads to two stores, "first" and "third".
TEST(Recovery, WritesWaitingBehindASlowOneAreSupersededByTheNewest) {
    const std::string folder = Folder("supersede");
    const int32_t pid = DeadPid();
    GatedStore gate;
    RecoveryWriter writer(folder, pid, gate.Store());
    writer.Write(Document("first"));
    gate.WaitUntilHeld();
    // These return at once although the disk is still busy with the first.
    writer.Write(Document("second"));
    writer.Write(Document("third"));
    gate.Open();
    // The files and the recorded list are final only after the writer has nothing running or
    // waiting.
    writer.WaitIdle();
    EXPECT_EQ(gate.Stored(), (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(fixture::ReadFile(folder + std::to_string(pid) + ".zytrack"), Bytes("third"));
    EXPECT_TRUE(writer.LastError().empty());
}

TEST(Recovery, NoWriteLandsAfterRemove) {
    const std::string folder = Folder("remove");
    const int32_t pid = DeadPid();
    GatedStore gate;
    RecoveryWriter writer(folder, pid, gate.Store());
    writer.Write(Document("in progress"));
    gate.WaitUntilHeld();
    writer.Write(Document("waiting"));
    // Remove has to wait for the write under way; open the disk only once
    // it has dropped the waiting request, so both requests are in the air.
    std::thread remover([&] { writer.Remove(); });
    // (A Remove that never drops it must not hang the test: give up waiting
    // after a while and let the assertions below catch it.)
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (writer.Waiting() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    gate.Open();
    // Once the thread is joined, Remove has returned, and from here on no copy may appear.
    remover.join();
    EXPECT_EQ(gate.Stored(), std::vector<std::string>{"in progress"});  // the waiting one was dropped
    EXPECT_FALSE(fs::exists(folder + std::to_string(pid) + ".zytrack"));
    EXPECT_FALSE(fs::exists(folder + std::to_string(pid) + ".info"));
    // Checking again after the writer is idle catches a late write that the first look would have
    // missed.
    writer.WaitIdle();
    EXPECT_FALSE(fs::exists(folder + std::to_string(pid) + ".zytrack"));
    EXPECT_FALSE(fs::exists(folder + std::to_string(pid) + ".info"));

    // The next change of the document is kept again.
    writer.Write(Document("later"));
    writer.WaitIdle();
    EXPECT_EQ(fixture::ReadFile(folder + std::to_string(pid) + ".zytrack"), Bytes("later"));
    writer.Remove();
    // An empty folder also shows that no temporary file or side file was left from the earlier
    // writes.
    EXPECT_TRUE(fs::is_empty(folder));
}

// The temporary writer is destroyed at the end of its statement, so its destructor must finish the
// pending request before it returns.
TEST(Recovery, AWriterDestroyedRightAfterAWriteStillWritesIt) {
    const std::string folder = Folder("destroy");
    const int32_t pid = DeadPid();
    { RecoveryWriter(folder, pid).Write(Document("last change")); }
    EXPECT_EQ(fixture::ReadFile(folder + std::to_string(pid) + ".zytrack"), Bytes("last change"));
}

TEST(Recovery, AFailedWriteIsReportedAndAnEmptyFolderWritesNothing) {
    const std::string base = fixture::TempDir("recovery-fail");
    fixture::WriteFile(base + "/file", Bytes("x"));
    RecoveryWriter failing(base + "/file/recovery/", DeadPid());
    // Write itself reports nothing; a failure becomes visible through LastError once the writer is
    // idle.
    failing.Write(Document("x"));
    failing.WaitIdle();
    EXPECT_NE(failing.LastError().find(base + "/file"), std::string::npos) << failing.LastError();

    // An empty folder switches recovery off here, so it counts as no error, unlike a direct
    // WriteRecoveryCopy call, which returns false.
    RecoveryWriter off("", DeadPid());
    off.Write(Document("x"));
    off.WaitIdle();
    off.Remove();
    EXPECT_TRUE(off.LastError().empty());
}

// ------------------------------------------------------------------ message

TEST(Recovery, TheMessageNamesTheDocumentAndItsLocalTime) {
    // The message uses local time, so the zone is fixed to make the expected text independent of
    // the machine.
    ScopedEnv tz("TZ", "UTC");
    RecoveryEntry entry;
    entry.displayName = "Demo";
    entry.time = 1797622925;  // 18 December 2026 19:42:05 UTC
    EXPECT_EQ(RecoveryMessage(entry),
              "ZyntraQuarrex closed without saving Demo. A recovery copy from 18 December 2026 19:42 is available.");
    // Without a display name the message says "your work" instead of leaving a gap. The second
    // time also shows the format: the hour and minute are padded to 07:05, but the day stays a
    // plain 1.
    entry.displayName.clear();
    entry.time = 1803884700;  // 1 March 2027 07:05
    EXPECT_EQ(RecoveryMessage(entry),
              "ZyntraQuarrex closed without saving your work. A recovery copy from 1 March 2027 07:05 is available.");
}

}  // namespace
}  // namespace zq

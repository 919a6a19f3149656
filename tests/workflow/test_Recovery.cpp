// Recovery copies: where they live and with which permissions, that a copy
// reads back as written, that one claimant wins, and that the background
// writer keeps only the newest request, never lets a copy land after Remove
// and tells each failure once. Which editor holds which copy (locks, PID
// namespaces, old copies, clean-up) is tested in test_RecoveryLocks.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

uint32_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<uint32_t>(st.st_mode & 0777) : 0xFFFFFFFFu;
}

// The name a dead editor's files carry (no lock is held for it).
std::string DeadName() { return NewRecoveryName(); }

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

TEST(Recovery, TheFolderIsPrivateAndCopiesAreReadableByTheirOwnerOnly) {
    const std::string base = fixture::TempDir("recovery-modes");
    const std::string folder = base + "/state/ZyntraQuarrex/recovery/";
    const std::string name = DeadName();
    // A umask that would let everybody in changes nothing.
    const mode_t mask = ::umask(0);
    const bool written = WriteRecoveryCopy(folder, Document("work"), name).IsOk();
    ::umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf(base + "/state"), 0700u);
    EXPECT_EQ(ModeOf(base + "/state/ZyntraQuarrex"), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + name + ".zytrack"), 0600u);
    EXPECT_EQ(ModeOf(folder + name + ".info"), 0600u);

    // A copy that an older editor left readable to all is closed up when
    // it is next written, and so is a folder others could enter.
    ::chmod((folder + name + ".zytrack").c_str(), 0644);
    ::chmod((folder + name + ".info").c_str(), 0644);
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("more work"), name));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + name + ".zytrack"), 0600u);
    EXPECT_EQ(ModeOf(folder + name + ".info"), 0600u);
}

TEST(Recovery, ALinkedFolderOrOneOfAnotherUserIsRefusedAndNothingIsReadFromIt) {
    struct Case {
        const char* what;
        const char* message;
        bool link;  // else a folder given to another user (only root can)
    };
    const Case cases[] = {
        {"link", "is a symbolic link", true},
        {"other user", "belongs to another user", false},
    };
    for (const Case& c : cases) {
        if (!c.link && ::geteuid() != 0) continue;
        const std::string base = fixture::TempDir("recovery-refuse");
        const std::string folder = base + "/recovery";
        const std::string real = c.link ? base + "/elsewhere" : folder;
        // A pair there beforehand, as a dead writer would leave it, old
        // enough for the clean-up if it could not be read.
        ASSERT_TRUE(WriteRecoveryCopy(real + "/", Document("planted"), DeadName()));
        if (c.link) {
            fs::create_directory_symlink(real, folder);
        } else {
            ASSERT_EQ(::chown(real.c_str(), 12345, 12345), 0);
        }
        ::chmod(real.c_str(), 0755);
        const std::size_t before = static_cast<std::size_t>(std::distance(fs::directory_iterator(real), {}));

        const Status ready = PrepareRecoveryFolder(folder + "/");
        const std::string& error = ready.Message();
        EXPECT_FALSE(ready) << c.what;
        EXPECT_NE(error.find(folder), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_FALSE(WriteRecoveryCopy(folder + "/", Document("x"), DeadName())) << c.what;
        EXPECT_TRUE(FindRecoverable(folder + "/").empty()) << c.what;
        EXPECT_EQ(RemoveUnreadableRecovery(folder + "/", std::time(nullptr) + 365 * 86400), 0) << c.what;
        EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(real), {})), before) << c.what;
        EXPECT_EQ(ModeOf(real), 0755u) << c.what;  // not taken over either
    }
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
        const std::string name = NewRecoveryName(4242);
        RecoveryDocument doc = Document(std::string("ZYNT\0\x01\xff bytes", 13), c.extension);
        // Bytes a name may hold that the side file writes encoded.
        doc.originalPath = "/tmp/odd=%41 \xc3\xa9/WriterPid=1/Demo.zytrack";
        doc.displayName = "D\xc3\xa9mo 100%";
        const int64_t before = std::time(nullptr);
        const Status written = WriteRecoveryCopy(folder, doc, name);
        ASSERT_TRUE(written) << written.Message();
        const int64_t after = std::time(nullptr);

        const std::vector<RecoveryEntry> found = FindRecoverable(folder);
        ASSERT_EQ(found.size(), 1u) << c.extension;
        const RecoveryEntry& e = found[0];
        EXPECT_EQ(e.name, name);
        EXPECT_EQ(e.pid, 4242);
        EXPECT_EQ(e.copyPath, folder + name + c.extension);
        EXPECT_EQ(e.infoPath, folder + name + ".info");
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.originalPath, doc.originalPath);
        EXPECT_EQ(e.displayName, doc.displayName);
        EXPECT_GE(e.time, before);
        EXPECT_LE(e.time, after);
        EXPECT_EQ(fixture::ReadFile(e.copyPath), doc.bytes);

        const std::string info = ReadText(e.infoPath);
        EXPECT_NE(info.find("\nWriterPid=4242\n"), std::string::npos) << info;
        EXPECT_NE(info.find("\nTime=" + std::to_string(e.time) + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("\nLocalTime="), std::string::npos) << info;
    }
}

TEST(Recovery, EachEditorGetsANameOfItsOwn) {
    const std::string a = NewRecoveryName(1), b = NewRecoveryName(1);
    EXPECT_NE(a, b);  // the same PID, the same second: still two names
    for (const std::string& name : {a, b}) {
        ASSERT_EQ(name.rfind("1-", 0), 0u) << name;
        const std::size_t random = name.rfind('-');
        EXPECT_EQ(name.size() - random - 1, 16u) << name;
        const int64_t start = std::stoll(name.substr(2, random - 2));
        EXPECT_LE(std::llabs(start - static_cast<int64_t>(std::time(nullptr))), 5) << name;
    }
}

// A side file is read back only when every name in it is one a file may be
// opened by and a dialog may show: no NUL, no other control character.
TEST(Recovery, ASideFileWithAControlCharacterInANameIsNeverOffered) {
    const char* const lines[] = {
        "OriginalPath=/tmp/victim.zytrack%00.png",  // opened by the part before the NUL
        "OriginalPath=/tmp/two%0Alines.zytrack",
        "OriginalPath=/tmp/tab\there.zytrack",
        "DisplayName=Demo%1B[31m",
        "DisplayName=Demo%7F",
        "DisplayName=raw\x01"
        "byte",
    };
    for (const char* line : lines) {
        const std::string folder = Folder("control");
        const std::string name = DeadName();
        ASSERT_TRUE(WriteRecoveryCopy(folder, Document("TRACK"), name));
        ASSERT_EQ(FindRecoverable(folder).size(), 1u);
        std::string info = ReadText(folder + name + ".info");
        const std::string key = std::string(line).substr(0, std::string(line).find('=') + 1);
        const std::size_t at = info.find("\n" + key) + 1;
        info.replace(at, info.find('\n', at) - at, line);
        fixture::WriteFile(folder + name + ".info", Bytes(info));
        EXPECT_TRUE(FindRecoverable(folder).empty()) << line;
    }
}

TEST(Recovery, WorkOnAFileWhoseNameHoldsAControlCharacterIsStillKept) {
    const std::string folder = Folder("control-kept");
    RecoveryDocument doc = Document("TRACK");
    doc.originalPath = "/tmp/two\nlines.zytrack";  // a Linux file name may hold it
    doc.displayName = "two\nlines";
    ASSERT_TRUE(WriteRecoveryCopy(folder, doc, DeadName()));
    const std::vector<RecoveryEntry> found = FindRecoverable(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].originalPath, "");  // restored as a document yet to be saved
    EXPECT_EQ(found[0].displayName, "two?lines");
    EXPECT_EQ(fixture::ReadFile(found[0].copyPath), Bytes("TRACK"));
}

TEST(Recovery, AnotherKindFromTheSameEditorReplacesTheFirst) {
    const std::string folder = Folder("kinds");
    const std::string name = DeadName();
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("track"), name));
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("terrain", kRecoverTerrainExtension), name));
    EXPECT_FALSE(fs::exists(folder + name + ".zytrack"));
    const std::vector<RecoveryEntry> found = FindRecoverable(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, RecoveryKind::Terrain);
}

TEST(Recovery, AnUnknownKindOrAnUnwritableFolderIsRefusedWithAReason) {
    const std::string base = fixture::TempDir("recovery-refused");
    fixture::WriteFile(base + "/file", Bytes("x"));
    const Status notAFolder = WriteRecoveryCopy(base + "/file/recovery/", Document("x"), DeadName());
    EXPECT_FALSE(notAFolder);
    EXPECT_NE(notAFolder.Message().find(base + "/file"), std::string::npos) << notAFolder.Message();
    const Status unknownKind = WriteRecoveryCopy(base + "/ok/", Document("x", ".txt"), DeadName());
    EXPECT_FALSE(unknownKind);
    EXPECT_EQ(unknownKind.Message(), "not a track or terrain file: .txt");
    EXPECT_FALSE(WriteRecoveryCopy("", Document("x"), DeadName()));
}

TEST(Recovery, APairThatDoesNotMatchIsNotOffered) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& copy, const std::string& info);
    };
    const Case cases[] = {
        {"side file missing", [](const std::string&, const std::string& info) { fs::remove(info); }},
        {"copy missing", [](const std::string& copy, const std::string&) { fs::remove(copy); }},
        {"copy replaced by other bytes of the same length",
         [](const std::string& copy, const std::string&) { fixture::WriteFile(copy, Bytes("TRACK-B")); }},
        {"copy cut short", [](const std::string& copy, const std::string&) { fs::resize_file(copy, 3); }},
        {"side file not ours",
         [](const std::string&, const std::string& info) { fixture::WriteFile(info, Bytes("OriginalPath=/x\n")); }},
    };
    for (const Case& c : cases) {
        const std::string folder = Folder("mismatch");
        const std::string name = DeadName();
        ASSERT_TRUE(WriteRecoveryCopy(folder, Document("TRACK-A"), name));
        ASSERT_EQ(FindRecoverable(folder).size(), 1u);
        c.damage(folder + name + ".zytrack", folder + name + ".info");
        EXPECT_TRUE(FindRecoverable(folder).empty()) << c.what;
    }
}

// ------------------------------------------------------------------ claiming

TEST(Recovery, OfTwoEditorsClaimingOneCopyExactlyOneWins) {
    const std::string folder = Folder("race");
    // Two running editors with the same PID, as in two containers.
    RecoveryWriter first(folder, NewRecoveryName(1)), second(folder, NewRecoveryName(1));
    RecoveryWriter* editors[2] = {&first, &second};
    for (int round = 0; round < 50; ++round) {
        const std::string dead = DeadName();
        ASSERT_TRUE(WriteRecoveryCopy(folder, Document("unsaved work"), dead));
        const std::vector<RecoveryEntry> found = FindRecoverable(folder, 1);
        ASSERT_EQ(found.size(), 1u);

        std::atomic<int> ready{0};
        bool won[2] = {false, false};
        RecoveryEntry claimed[2];
        auto claim = [&](int i) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            won[i] = editors[i]->Claim(found[0], claimed[i]).IsOk();
        };
        std::thread a(claim, 0), b(claim, 1);
        a.join();
        b.join();
        ASSERT_NE(won[0], won[1]) << "round " << round;
        const int winner = won[0] ? 0 : 1;
        const std::string loser = editors[1 - winner]->Name();
        EXPECT_EQ(fixture::ReadFile(claimed[winner].copyPath), Bytes("unsaved work"));
        EXPECT_EQ(claimed[winner].copyPath, folder + editors[winner]->Name() + ".zytrack");
        EXPECT_TRUE(fs::exists(claimed[winner].infoPath));
        EXPECT_FALSE(fs::exists(found[0].copyPath));
        EXPECT_FALSE(fs::exists(found[0].infoPath));
        EXPECT_FALSE(fs::exists(folder + loser + ".zytrack"));
        EXPECT_FALSE(fs::exists(folder + loser + ".info"));
        // The winner runs: nobody else is offered the copy now.
        EXPECT_TRUE(FindRecoverable(folder, 1).empty());
        DiscardRecovery(claimed[winner]);
    }
}

TEST(Recovery, AClaimedCopyCanBeGivenBackOrDiscarded) {
    const std::string folder = Folder("release");
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("work"), DeadName()));
    const RecoveryEntry found = FindRecoverable(folder).at(0);

    RecoveryWriter editor(folder);
    RecoveryEntry claimed;
    ASSERT_TRUE(editor.Claim(found, claimed));
    EXPECT_EQ(claimed.name, editor.Name());
    EXPECT_EQ(claimed.pid, OwnProcessId());
    EXPECT_EQ(claimed.originalPath, found.originalPath);
    EXPECT_TRUE(FindRecoverable(folder).empty());
    // A second claim of the same entry finds it gone.
    RecoveryWriter other(folder);
    RecoveryEntry again;
    EXPECT_FALSE(other.Claim(found, again));

    // The dialog closed without an answer: offered again next time.
    ASSERT_TRUE(ReleaseRecovery(claimed, found));
    const std::vector<RecoveryEntry> back = FindRecoverable(folder);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].copyPath, found.copyPath);

    ASSERT_TRUE(editor.Claim(found, claimed));
    DiscardRecovery(claimed);
    // Only the lock files of the two editors running are left.
    std::vector<std::string> left;
    for (const auto& file : fs::directory_iterator(folder)) left.push_back(file.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> locks = {editor.Name() + ".lock", other.Name() + ".lock"};
    std::sort(locks.begin(), locks.end());
    EXPECT_EQ(left, locks);
}

TEST(Recovery, AClaimNeverReplacesTheEditorsOwnCopy) {
    const std::string folder = Folder("own");
    ASSERT_TRUE(WriteRecoveryCopy(folder, Document("left over"), DeadName()));
    const RecoveryEntry found = FindRecoverable(folder).at(0);
    RecoveryWriter editor(folder);
    editor.Write(Document("mine"));
    editor.WaitIdle();
    RecoveryEntry claimed;
    EXPECT_FALSE(editor.Claim(found, claimed));
    EXPECT_EQ(fixture::ReadFile(folder + editor.Name() + ".zytrack"), Bytes("mine"));
    EXPECT_EQ(FindRecoverable(folder).size(), 1u);
}

// ------------------------------------------------------------------ background writer

// A store that holds the first write until Open(), and records every write.
class GatedStore {
public:
    RecoveryWriter::Store Store() {
        return [this](const std::string& folder, const RecoveryDocument& doc, const std::string& name) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                stored_.emplace_back(doc.bytes.begin(), doc.bytes.end());
                changed_.notify_all();
                changed_.wait(lock, [this] { return open_; });
            }
            return WriteRecoveryCopy(folder, doc, name);
        };
    }
    void WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !stored_.empty(); });
    }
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

TEST(Recovery, WritesWaitingBehindASlowOneAreSupersededByTheNewest) {
    const std::string folder = Folder("supersede");
    GatedStore gate;
    RecoveryWriter writer(folder, NewRecoveryName(), gate.Store());
    writer.Write(Document("first"));
    gate.WaitUntilHeld();
    // These return at once although the disk is still busy with the first.
    writer.Write(Document("second"));
    writer.Write(Document("third"));
    gate.Open();
    writer.WaitIdle();
    EXPECT_EQ(gate.Stored(), (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(fixture::ReadFile(folder + writer.Name() + ".zytrack"), Bytes("third"));
    EXPECT_TRUE(writer.LastError().empty());
}

TEST(Recovery, NoWriteLandsAfterRemove) {
    const std::string folder = Folder("remove");
    GatedStore gate;
    RecoveryWriter writer(folder, NewRecoveryName(), gate.Store());
    const std::string copy = folder + writer.Name() + ".zytrack", info = folder + writer.Name() + ".info";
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
    remover.join();
    EXPECT_EQ(gate.Stored(), std::vector<std::string>{"in progress"});  // the waiting one was dropped
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(info));
    writer.WaitIdle();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(info));

    // The next change of the document is kept again.
    writer.Write(Document("later"));
    writer.WaitIdle();
    EXPECT_EQ(fixture::ReadFile(copy), Bytes("later"));
    writer.Remove();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(info));
}

TEST(Recovery, AWriterGoneWithoutRemoveLeavesItsCopyToBeOffered) {
    const std::string folder = Folder("destroy");
    std::string name;
    {
        RecoveryWriter writer(folder);
        name = writer.Name();
        writer.Write(Document("last change"));
    }  // written before the thread stops
    EXPECT_EQ(fixture::ReadFile(folder + name + ".zytrack"), Bytes("last change"));
    EXPECT_FALSE(fs::exists(folder + name + ".lock"));
    const std::vector<RecoveryEntry> found = FindRecoverable(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, name);
}

// Collects what the writer tells, from its thread.
class Told {
public:
    RecoveryWriter::FailureObserver Observer() {
        return [this](const std::string& why) {
            std::lock_guard<std::mutex> lock(mutex_);
            told_.push_back(why);
        };
    }
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> lock(mutex_);
        return told_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> told_;
};

TEST(Recovery, AFailedWriteIsToldOnceForEachFailureAndLogged) {
    const std::string base = fixture::TempDir("recovery-fail");
    const std::string folder = base + "/recovery/";
    // The disk fails until `failing` is cleared, for one reason and then another.
    std::mutex mutex;
    std::string failing = "disk full";
    auto store = [&](const std::string& f, const RecoveryDocument& doc, const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        if (failing.empty()) return WriteRecoveryCopy(f, doc, name);
        return Status::FileFailure(failing);
    };
    Told told;
    RecoveryWriter writer(folder, NewRecoveryName(), store);
    writer.SetFailureObserver(told.Observer());
    auto write = [&](const char* content) {
        writer.Write(Document(content));
        writer.WaitIdle();
    };
    write("a");
    write("b");  // the same failure again: not told again
    EXPECT_EQ(told.Get(), std::vector<std::string>{"disk full"});
    EXPECT_EQ(writer.LastError(), "disk full");
    {
        std::lock_guard<std::mutex> lock(mutex);
        failing = "quota exceeded";
    }
    write("c");
    {
        std::lock_guard<std::mutex> lock(mutex);
        failing.clear();
    }
    write("d");
    EXPECT_TRUE(writer.LastError().empty());
    {
        std::lock_guard<std::mutex> lock(mutex);
        failing = "disk full";
    }
    write("e");  // failing again after a copy was kept: a new failure
    EXPECT_EQ(told.Get(), (std::vector<std::string>{"disk full", "quota exceeded", "disk full"}));
    EXPECT_EQ(writer.FailureLog(),
              "ZyntraQuarrex: Could not save a recovery copy: disk full\n"
              "ZyntraQuarrex: Could not save a recovery copy: quota exceeded\n"
              "ZyntraQuarrex: Could not save a recovery copy: disk full\n");
    EXPECT_EQ(fixture::ReadFile(folder + writer.Name() + ".zytrack"), Bytes("d"));  // the last kept
}

TEST(Recovery, AFolderThatCannotBeUsedIsToldAtTheStartAndNothingIsWritten) {
    const std::string base = fixture::TempDir("recovery-unusable");
    fixture::WriteFile(base + "/file", Bytes("x"));
    fs::create_directory(base + "/real");
    fs::create_directory_symlink(base + "/real", base + "/linked");
    for (const std::string& folder : {base + "/file/recovery/", base + "/linked/"}) {
        Told told;
        RecoveryWriter writer(folder);
        writer.SetFailureObserver(told.Observer());
        EXPECT_FALSE(writer.Prepare());
        writer.Write(Document("x"));
        writer.WaitIdle();
        ASSERT_EQ(told.Get().size(), 1u) << folder;  // the same reason at the write: told once
        EXPECT_NE(told.Get()[0].find(base), std::string::npos) << told.Get()[0];
        EXPECT_EQ(writer.LastError(), told.Get()[0]);
        EXPECT_NE(writer.FailureLog().find(told.Get()[0]), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(base + "/real"));

    RecoveryWriter off("", NewRecoveryName());
    off.Write(Document("x"));
    off.WaitIdle();
    off.Remove();
    EXPECT_TRUE(off.LastError().empty());
    EXPECT_TRUE(off.FailureLog().empty());
}

// ------------------------------------------------------------------ messages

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

TEST(Recovery, TheUnreadableMessageAlwaysNamesAFile) {
    RecoveryEntry entry;
    entry.copyPath = "/state/recovery/1-2-0123456789abcdef.zytrack";
    entry.originalPath = "/home/u/Ride.zytrack";
    entry.displayName = "Ride";
    EXPECT_EQ(RecoveryUnreadableMessage(entry), "The recovery copy of Ride could not be read.");
    entry.displayName.clear();
    EXPECT_EQ(RecoveryUnreadableMessage(entry), "The recovery copy of /home/u/Ride.zytrack could not be read.");
    entry.originalPath.clear();
    EXPECT_EQ(RecoveryUnreadableMessage(entry),
              "The recovery copy of /state/recovery/1-2-0123456789abcdef.zytrack could not be read.");
}

}  // namespace
}  // namespace zq

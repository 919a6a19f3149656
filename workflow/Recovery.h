#pragma once

// Recovery copies of unsaved work. While a document is modified the editor
// keeps a copy of what a save would write in the user's state folder, with a
// small side file saying where the document belongs. Each editor names its
// files with a name no other editor ever gets (its process ID, its start
// time and a random part) and holds a lock on its own lock file for as long
// as it runs. A copy whose lock nobody holds is left over from a crash (or a
// kill): the next editor to start claims it and offers it back. Process IDs
// say nothing about that: in a container every editor may be process 1.
//
//   <name>.zytrack or <name>.zytera   the bytes a save would write (0600)
//   <name>.info                       original path, writer PID, time, name
//   <name>.lock                       locked by the running editor
//
// Copies of editors from before the lock are named <pid>.* and have no lock
// file; they are offered while no other process has that ID.
//
// Every function takes the folder, so tests work in folders of their own.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scene/FileSystem.h"

namespace zq {

inline constexpr const char* kRecoverTrackExtension = ".zytrack";
inline constexpr const char* kRecoverTerrainExtension = ".zytera";
inline constexpr const char* kRecoverLockExtension = ".lock";

// A pair that cannot be read is removed once its files are this old.
inline constexpr int64_t kUnreadableRecoveryDays = 30;

// $XDG_STATE_HOME/ZyntraQuarrex/recovery/, else ~/.local/state/ZyntraQuarrex/recovery/;
// always ending with "/"; empty when neither variable gives an absolute folder.
std::string RecoveryFolder();
// The same from given values (either may be null).
std::string RecoveryFolderFor(const char* xdgStateHome, const char* home);

// Makes the recovery folder private to the user (0700), with each missing
// folder on the way, or checks the one there. Copies are unsaved work nobody
// else should read or plant: a symbolic link in its place or a folder of
// another user is refused, and one that others may enter is closed to them.
// A failure saying why when the folder cannot be used.
Status PrepareRecoveryFolder(const std::string& folder);

// What a recovery copy holds: the bytes a save would write now.
struct RecoveryDocument {
    std::vector<uint8_t> bytes;
    std::string extension;     // kRecoverTrackExtension or kRecoverTerrainExtension
    std::string originalPath;  // empty for a document never saved
    std::string displayName;   // as the title shows it ("Demo")
};

enum class RecoveryKind { Track, Terrain };

// A copy found in the folder.
struct RecoveryEntry {
    std::string copyPath;  // <folder><name>.zytrack or .zytera
    std::string infoPath;  // <folder><name>.info
    std::string originalPath;
    std::string displayName;
    std::string name;  // the writer's name the files carry ("1234" for an old copy)
    int32_t pid = 0;   // the writer's process ID, as its name gives it
    int64_t time = 0;  // when the copy was written, seconds since the epoch
    RecoveryKind kind = RecoveryKind::Track;
};

// This process's ID.
int32_t OwnProcessId();

// A name for one editor's recovery files that no other editor, earlier or
// at the same time, gets: "<pid>-<start seconds>-<16 random hex digits>".
std::string NewRecoveryName(int32_t pid = OwnProcessId());

// Writes the copy and then its side file for `name` into `folder`
// (PrepareRecoveryFolder first), each atomically and 0600. A copy of the
// other kind under the same name is removed. Names holding control
// characters are not kept (the side file could not be read back). A
// failure saying why when either cannot be written; an earlier complete pair
// then still reads back whole.
Status WriteRecoveryCopy(const std::string& folder, const RecoveryDocument& document, const std::string& name);

// Deletes the copy (either kind) and the side file of `name`.
void RemoveRecoveryFiles(const std::string& folder, const std::string& name);

// One editor's hold on its recovery name: the lock on <folder><name>.lock.
// While it is held no other editor offers, claims or removes the files of
// that name. Destroyed, it removes the lock file: what is left of the name
// is then a copy to offer.
class RecoveryLock {
public:
    RecoveryLock(std::string folder, std::string name);
    ~RecoveryLock();
    RecoveryLock(const RecoveryLock&) = delete;
    RecoveryLock& operator=(const RecoveryLock&) = delete;

    // Takes the lock when it is not held (or its file was removed behind
    // its back); ok when held. A failure saying why when the folder cannot
    // be used or the lock file cannot be made.
    Status Acquire();
    bool Held() const { return lock_.Held(); }
    const std::string& Name() const { return name_; }
    std::string Path() const;

private:
    const std::string folder_;
    const std::string name_;
    FileLock lock_;
};

// Hands recovery copies to one background thread, so that the disk (and the
// flush to it, which can take a long while on a busy or slow disk) never
// holds up the window. Only the newest request is written: one handed over
// while another waits replaces it. The writer holds the lock of its name
// from its first write or claim to its end.
class RecoveryWriter {
public:
    // How a copy is stored; tests put a gate in front of the real writer.
    using Store = std::function<Status(const std::string& folder, const RecoveryDocument&, const std::string& name)>;
    // Told (on the writer's thread) why a copy could not be kept, once for
    // each failure: again only after a copy was kept or the reason changed.
    using FailureObserver = std::function<void(const std::string& reason)>;

    // An empty `folder` turns the writer off: requests are dropped.
    explicit RecoveryWriter(std::string folder, std::string name = NewRecoveryName(), Store store = WriteRecoveryCopy);
    // Writes what is still waiting, then stops the thread and lets go of
    // the lock (whatever copy is left is then offered on the next start).
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    void SetFailureObserver(FailureObserver observer);

    // Takes the lock now, on the calling thread; a failure goes to the
    // observer as a failed write would. True when the lock is held.
    bool Prepare();
    // Returns at once; the copy is written soon after.
    void Write(RecoveryDocument document);
    // Drops what waits, lets a write in progress finish, then deletes this
    // editor's copy and side file: after it returns no earlier request can
    // reach the disk. Call it on a successful save, on New/Open and on a clean
    // exit.
    void Remove();
    // Blocks until nothing waits and nothing is being written.
    void WaitIdle();
    // True while a request waits behind the one being written.
    bool Waiting() const;

    // ClaimRecovery under this writer's name, with its lock taken first: a
    // claimed copy is this editor's own from then on, which it overwrites
    // and Remove() deletes.
    Status Claim(const RecoveryEntry& entry, RecoveryEntry& claimed);

    const std::string& Folder() const { return folder_; }
    const std::string& Name() const { return name_; }
    // Why the last write failed; empty after a write that succeeded.
    std::string LastError() const;
    // One line for each failure told to the observer, for the log written at
    // exit; empty when every copy was kept.
    std::string FailureLog() const;

private:
    void Run();
    Status Keep(const RecoveryDocument& document);
    void Failed(const std::string& reason);  // mutex_ not held

    const std::string folder_;
    const std::string name_;
    const Store store_;

    std::mutex lockMutex_;  // the lock is taken by the thread or by Prepare/Claim
    RecoveryLock lock_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a request waits, or the thread should stop
    std::condition_variable idle_;  // a write finished
    std::optional<RecoveryDocument> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::string lastError_;
    std::string lastTold_;  // the failure last told to the observer
    std::vector<std::string> failures_;
    FailureObserver observer_;
    std::thread worker_;  // last: starts once everything above exists
};

// True while a process with this ID exists (of any user).
bool ProcessRunning(int32_t pid);

// The copies no running editor holds whose side file reads back and matches
// the copy, oldest first. An old copy (named by PID alone) counts as held
// while a process other than this one (`ownPid`) has its ID. Nothing is
// found in a folder PrepareRecoveryFolder would refuse.
std::vector<RecoveryEntry> FindRecoverable(const std::string& folder, int32_t ownPid = OwnProcessId());

// Removes what no running editor holds and no editor can read: pairs that do
// not match, side files that cannot be read, copies without a side file,
// once their newest file is older than kUnreadableRecoveryDays at `now`; and
// lock files left without a copy. Returns how many copies were removed.
int RemoveUnreadableRecovery(const std::string& folder, int64_t now, int32_t ownPid = OwnProcessId());

// Moves a found copy and its side file to the names of `ownName` (this
// editor, which holds its lock), so that no other editor can offer it.
// Exactly one of several editors claiming the same entry at once gets true;
// the others (and a claim of an entry already gone or of an editor still
// running) get false and touch nothing.
Status ClaimRecovery(const RecoveryEntry& entry, RecoveryEntry& claimed, const std::string& ownName);

// Gives a claimed copy back under the names it had, so that it is offered
// again on the next start (the recovery dialog closed without an answer).
Status ReleaseRecovery(const RecoveryEntry& claimed, const RecoveryEntry& original);

// Deletes a (claimed) copy and its side file.
void DiscardRecovery(const RecoveryEntry& entry);

// "18 December 2026 19:42" in local time, month in English whatever the locale.
std::string RecoveryTimeText(int64_t time);

// The recovery dialog's message: "ZyntraQuarrex closed without saving Demo. A
// recovery copy from 18 December 2026 19:42 is available."
std::string RecoveryMessage(const RecoveryEntry& entry);

// "The recovery copy of Demo could not be read.", naming the original file,
// or else the copy itself, when the document had no name.
std::string RecoveryUnreadableMessage(const RecoveryEntry& entry);

// What the status bar says when a copy could not be kept.
std::string RecoveryFailureMessage(const std::string& reason);

// What the editor says once it removed `count` unreadable old copies.
std::string RecoveryCleanupMessage(int count);

}  // namespace zq

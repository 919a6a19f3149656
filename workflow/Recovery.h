#pragma once

// Recovery copies of unsaved work. While a document is modified the editor
// keeps a copy of what a save would write in the user's state folder, named
// after its process ID, with a small side file saying where the document
// belongs. A copy whose writer is no longer running is left over from a
// crash (or a kill): the next editor to start claims it and offers it back.
//
//   <pid>.zytrack or <pid>.zytera   the bytes a save would write
//   <pid>.info                      original path, writer PID, time, name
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

namespace zq {

inline constexpr const char* kRecoverTrackExtension = ".zytrack";
inline constexpr const char* kRecoverTerrainExtension = ".zytera";

// $XDG_STATE_HOME/ZyntraQuarrex/recovery/, else ~/.local/state/ZyntraQuarrex/recovery/;
// always ending with "/"; empty when neither variable gives an absolute folder.
std::string RecoveryFolder();
// The same from given values (either may be null).
std::string RecoveryFolderFor(const char* xdgStateHome, const char* home);

// What a recovery copy holds: the bytes a save would write now.
struct RecoveryDocument {
    std::vector<uint8_t> bytes;
    std::string extension;     // kRecoverTrackExtension or kRecoverTerrainExtension
    std::string originalPath;  // empty for a document never saved
    std::string displayName;   // as the title shows it ("Demo")
};

// This process's ID.
int32_t OwnProcessId();

// Writes the copy and then its side file for `pid` into `folder` (created,
// mode 0700, when missing), each atomically. A copy of the other kind left by
// the same process is removed. False, with `error` saying why, when either
// cannot be written; an earlier complete pair then still reads back whole.
bool WriteRecoveryCopy(const std::string& folder, const RecoveryDocument& document, int32_t pid,
                       std::string* error = nullptr);

// Deletes the copy (either kind) and the side file of `pid`.
void RemoveRecoveryFiles(const std::string& folder, int32_t pid);

// Hands recovery copies to one background thread, so that the disk (and the
// flush to it, which can take a long while on a busy or slow disk) never
// holds up the window. Only the newest request is written: one handed over
// while another waits replaces it.
class RecoveryWriter {
public:
    // How a copy is stored; tests put a gate in front of the real writer.
    using Store =
        std::function<bool(const std::string& folder, const RecoveryDocument&, int32_t pid, std::string* error)>;

    // An empty `folder` turns the writer off: requests are dropped.
    explicit RecoveryWriter(std::string folder, int32_t pid = OwnProcessId(), Store store = WriteRecoveryCopy);
    // Writes what is still waiting, then stops the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Returns at once; the copy is written soon after.
    void Write(RecoveryDocument document);
    // Drops what waits, lets a write in progress finish, then deletes this
    // process's copy and side file: after it returns no earlier request can
    // reach the disk. Call it on a successful save, on New/Open and on a clean
    // exit.
    void Remove();
    // Blocks until nothing waits and nothing is being written.
    void WaitIdle();
    // True while a request waits behind the one being written.
    bool Waiting() const;

    const std::string& Folder() const { return folder_; }
    int32_t Pid() const { return pid_; }
    // Why the last write failed; empty after a write that succeeded.
    std::string LastError() const;

private:
    void Run();

    const std::string folder_;
    const int32_t pid_;
    const Store store_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a request waits, or the thread should stop
    std::condition_variable idle_;  // a write finished
    std::optional<RecoveryDocument> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::string lastError_;
    std::thread worker_;  // last: starts once everything above exists
};

enum class RecoveryKind { Track, Terrain };

// A copy found in the folder.
struct RecoveryEntry {
    std::string copyPath;  // <folder><pid>.zytrack or .zytera
    std::string infoPath;  // <folder><pid>.info
    std::string originalPath;
    std::string displayName;
    int32_t pid = 0;   // the process the files are named after
    int64_t time = 0;  // when the copy was written, seconds since the epoch
    RecoveryKind kind = RecoveryKind::Track;
};

// True while a process with this ID exists (of any user).
bool ProcessRunning(int32_t pid);

// The copies whose process is no longer running and whose side file reads
// back and matches the copy, oldest first. Copies of running processes
// (another editor open now, or this one) are never returned.
std::vector<RecoveryEntry> FindRecoverable(const std::string& folder);

// Moves a found copy and its side file to the names of `pid` (this editor),
// so that no other editor can offer it. Exactly one of several editors
// claiming the same entry at once gets true; the others (and a claim of an
// entry already gone) get false and touch nothing. `claimed` then describes
// the moved files; after a Restore they are this editor's own recovery copy,
// which its RecoveryWriter overwrites and Remove() deletes.
bool ClaimRecovery(const RecoveryEntry& entry, RecoveryEntry& claimed, int32_t pid = OwnProcessId(),
                   std::string* error = nullptr);

// Gives a claimed copy back under the names it had, so that it is offered
// again on the next start (the recovery dialog closed without an answer).
bool ReleaseRecovery(const RecoveryEntry& claimed, const RecoveryEntry& original, std::string* error = nullptr);

// Deletes a (claimed) copy and its side file.
void DiscardRecovery(const RecoveryEntry& entry);

// "18 December 2026 19:42" in local time, month in English whatever the locale.
std::string RecoveryTimeText(int64_t time);

// The recovery dialog's message: "ZyntraQuarrex closed without saving Demo. A
// recovery copy from 18 December 2026 19:42 is available."
std::string RecoveryMessage(const RecoveryEntry& entry);

}  // namespace zq

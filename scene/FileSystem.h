#pragma once

// Whole-file reads and crash-safe whole-file writes, and every other call the
// editor makes on the file system and on processes (POSIX): no other file
// talks to the system directly. Where a call fails, errno says why for the
// caller's message.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/Status.h"

namespace zq {

// No file the editor reads comes near this size; anything larger is refused
// before a byte of it is read.
constexpr uint64_t kMaxReadBytes = uint64_t{256} << 20;

// True when `path` names a regular file (links followed).
bool FileExists(const std::string& path);

// `path` made absolute against the current folder, "." and ".." taken out
// (links are kept as named); `path` itself when it is empty or cannot be.
std::string FullPath(const std::string& path);

// True when `path` names a folder (links followed).
bool IsFolder(const std::string& path);

// True when `path` is a regular file this process may run.
bool IsExecutableFile(const std::string& path);

// True when this process may write `path` (a file or a folder), judged with
// its effective user and group.
bool MayWriteTo(const std::string& path);

// True when nothing at all is at `path` (ENOENT); an unreadable folder on the
// way does not count as missing.
bool PathMissing(const std::string& path);

// True when something is at `path` (a broken link counts as nothing).
bool PathExists(const std::string& path);

// The size of the regular file at `path`; false when it is not one.
bool RegularFileSize(const std::string& path, uint64_t& size);

// What tells one version of a regular file from another: its size, its
// last change and the file itself. Equal stamps: the bytes read before are
// still the file's.
struct FileStamp {
    uint64_t Size = 0;
    int64_t ChangedNs = 0;  // last change of content or status, since the epoch
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at `path`; false when it is not one.
bool StampOfFile(const std::string& path, FileStamp& stamp);

// Makes the folder `path` private to the user (0700); true when it was made
// or was already there.
bool MakePrivateFolder(const std::string& path);

// What is at `path` itself: a symbolic link is described, not followed.
struct PathStatus {
    bool Link = false;
    bool Folder = false;
    bool RegularFile = false;
    uint32_t Permissions = 0;  // the mode's 07777 bits
    uint32_t Owner = 0;        // user ID
    int64_t ModifiedSec = 0;   // last change of content, seconds since the epoch
};

// False (errno saying why) when nothing is at `path`.
bool StatusOfPath(const std::string& path, PathStatus& status);

// This process's effective user ID: whose files it writes.
uint32_t CurrentUserId();

// Sets the permission bits of `path` (links followed).
bool SetPermissions(const std::string& path, uint32_t permissions);

// Renames `from` to `to` in one step, replacing `to`.
bool RenamePath(const std::string& from, const std::string& to);

// Removes the file at `path`; true when it is gone (or was never there).
bool RemoveFile(const std::string& path);

// The names in `folder` (without "." and ".."); false when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>& names);

// This process's ID.
int32_t CurrentProcessId();

// True when a process with ID `pid` runs, as any user (0 and negative IDs
// name process groups, never a process).
bool ProcessExists(int32_t pid);

// Reads the whole file; a failure when it cannot be opened or read, or when
// it holds more than `maxBytes` ("file is larger than 256 MB", found from its
// size before reading when it has one).
Status ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxBytes = kMaxReadBytes);

// A failure, with the text ReadWholeFile gives, when `path` is a file larger
// than ReadWholeFile would take; ok otherwise (also when there is no such
// file). For callers whose reader reports failures only as a code.
Status CheckReadSize(const std::string& path, uint64_t maxBytes = kMaxReadBytes);

// True when `path` is an existing file the user may not write: no write
// permission bit at all (as after chmod 0444, which still counts for root),
// or the system refuses write access. The atomic writers would replace such
// a file anyway; callers ask or refuse first.
bool IsReadOnlyFile(const std::string& path);

// Writes to a temporary file beside the target, flushes it to disk and
// renames it over the target. On any failure the target is left as it was,
// the temporary file is removed and the failure says why.
//
// Every save, WriteFileAtomic and AtomicFileWriter alike:
// - names its temporary file `.zq-save-<pid>-<random>` and first removes the
//   ones in the same folder left by processes that no longer run;
// - saving onto a symbolic link replaces the file at the end of the link
//   chain (the link stays a link);
// - keeps the replaced file's permissions, and its owner and group where the
//   process may set them;
// - flushes the folder after the rename, so the new name survives a crash.
Status WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data);

// WriteFileAtomic for a file only its owner may read: the new file is 0600
// whatever the file it replaces was.
Status WritePrivateFileAtomic(const std::string& path, const std::vector<uint8_t>& data);

// The permissions a file written by AtomicFileWriter gets.
enum class NewFileMode {
    LikeReplaced,  // those of the file it replaces; 0666 less the umask for a new one
    Private,       // 0600
};

// The same, for a file produced in pieces: the pieces go to a temporary file
// beside the target and only `Commit` puts it in place. A writer destroyed
// without a successful Commit removes its temporary file and leaves the
// target as it was. After the first failure every call returns false and
// `Error` says why.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path, NewFileMode mode = NewFileMode::LikeReplaced);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Write(const uint8_t* data, std::size_t size);
    // Overwrites bytes already written (a length known only at the end).
    bool WriteAt(uint64_t offset, const uint8_t* data, std::size_t size);
    // Flushes what is written to disk without putting it in place: for files
    // that go in place together, each whole before any is renamed.
    bool Flush();
    bool Commit();   // flushes to disk, then renames over the target
    void Discard();  // removes the temporary file now; the target stays as it was
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    // The file that is replaced: the given path with its links followed
    // (while Ok()).
    const std::string& Target() const { return target_; }

private:
    bool Fail(const std::string& what);
    void ForgetTemporary();

    std::string target_;  // the file that is replaced: the given path with its links followed
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    int slot_ = -1;  // where the temporary name is registered for RemoveOpenTemporaryFiles
    uint64_t written_ = 0;
    uint64_t flushing_ = 0;  // bytes already handed to the disk
    bool committed_ = false;
};

// An exclusive advisory lock (flock) on a file, held while the object
// lives and released when it goes or the process ends however it ends: other
// processes, and other FileLocks of this one, see it held until then. The
// descriptor is closed on exec, so a program the editor starts never keeps
// the lock alive after it.
class FileLock {
public:
    enum class Result {
        Locked,   // this object holds the lock now
        Busy,     // another holds it
        Missing,  // no such file (or it was removed or replaced while locking)
        Failed,   // any other failure; errno says why
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates `path` (0600; it must not exist yet) and locks it.
    Result Create(const std::string& path);
    // Locks the existing file at `path` without waiting (a link is refused).
    Result TryLock(const std::string& path);
    bool Held() const { return fd_ >= 0; }
    // True while the file locked is still the one named `path`: not removed
    // or replaced by another since.
    bool StillAt(const std::string& path) const;
    // Removes `path` while the lock still keeps others off it, if it is still
    // the locked file, then releases the lock.
    void RemoveAndRelease(const std::string& path);
    void Release();

private:
    Result Lock(int fd, const std::string& path);
    int fd_ = -1;
};

// Removes the temporary files of every save this process has under way.
// Async-signal-safe: meant for a handler of a signal that ends the process,
// so an interrupted save leaves nothing behind.
void RemoveOpenTemporaryFiles() noexcept;

// True when `text` holds a NUL or another control byte (below 0x20, or
// 0x7F). A name taken from text (a command-line word, a settings value, a
// name stored in a file) that holds one is refused before any check or open:
// the system stops a name at its first NUL, so every check made on the whole
// text would judge another name than the one opened, and no real file name
// holds the others.
bool HasControlCharacters(std::string_view text);

// True when the last characters of `path`, lower-cased, are `extension` (".zytrack").
bool HasExtension(const std::string& path, const std::string& extension);

}  // namespace zq

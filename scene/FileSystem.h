#pragma once

// Whole-file reads and crash-safe whole-file writes (POSIX).

#include <cstdint>
#include <string>
#include <vector>

namespace zq {

// No file the editor reads comes near this size; anything larger is refused
// before a byte of it is read.
constexpr uint64_t kMaxReadBytes = uint64_t{256} << 20;

bool FileExists(const std::string& path);

// Reads the whole file; false (and `error` set) when it cannot be opened or
// read, or when it holds more than `maxBytes` ("file is larger than 256 MB",
// found from its size before reading when it has one).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string* error = nullptr,
                   uint64_t maxBytes = kMaxReadBytes);

// True when `path` is a file larger than ReadWholeFile would take; `error`
// then holds the same text ReadWholeFile gives. For callers whose reader
// reports failures only as a code.
bool TooLargeToRead(const std::string& path, std::string* error = nullptr, uint64_t maxBytes = kMaxReadBytes);

// True when `path` is an existing file the user may not write: no write
// permission bit at all (as after chmod 0444, which still counts for root),
// or the system refuses write access. The atomic writers would replace such
// a file anyway; callers ask or refuse first.
bool IsReadOnlyFile(const std::string& path);

// Writes to a temporary file beside the target, flushes it to disk and
// renames it over the target. On any failure the target is left as it was,
// the temporary file is removed and `error` says why.
//
// Every save, WriteFileAtomic and AtomicFileWriter alike:
// - names its temporary file `.zq-save-<pid>-<random>` and first removes the
//   ones in the same folder left by processes that no longer run;
// - saving onto a symbolic link replaces the file at the end of the link
//   chain (the link stays a link);
// - keeps the replaced file's permissions, and its owner and group where the
//   process may set them;
// - flushes the folder after the rename, so the new name survives a crash.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data, std::string* error = nullptr);

// The same, for a file produced in pieces: the pieces go to a temporary file
// beside the target and only `Commit` puts it in place. A writer destroyed
// without a successful Commit removes its temporary file and leaves the
// target as it was. After the first failure every call returns false and
// `Error` says why.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Write(const uint8_t* data, std::size_t size);
    // Overwrites bytes already written (a length known only at the end).
    bool WriteAt(uint64_t offset, const uint8_t* data, std::size_t size);
    bool Commit();   // flushes to disk, then renames over the target
    void Discard();  // removes the temporary file now; the target stays as it was
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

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

// Removes the temporary files of every save this process has under way.
// Async-signal-safe: meant for a handler of a signal that ends the process,
// so an interrupted save leaves nothing behind.
void RemoveOpenTemporaryFiles() noexcept;

// True when the last characters of `path`, lower-cased, are `extension` (".zytrack").
bool HasExtension(const std::string& path, const std::string& extension);

}  // namespace zq

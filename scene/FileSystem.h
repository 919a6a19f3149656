#pragma once

// Whole-file reads and crash-safe whole-file writes.

#include <cstdint>
#include <string>
#include <vector>

namespace zq {

bool FileExists(const std::string& path);

// Reads the whole file; false (and `error` set) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string* error = nullptr);

// Writes to a temporary file in the target's folder, flushes it to disk and
// renames it over the target. On any failure the target is left as it was,
// the temporary file is removed and `error` says why.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data, std::string* error = nullptr);

// The same, for a file produced in pieces: the pieces go to a temporary file
// in the target's folder and only `Commit` puts it in place. A writer
// destroyed without a successful Commit removes its temporary file and leaves
// the target as it was. After the first failure every call returns false and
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

    std::string path_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    uint64_t written_ = 0;
    uint64_t flushing_ = 0;  // bytes already handed to the disk
    bool committed_ = false;
};

// True when the last characters of `path`, lower-cased, are `extension` (".zytrack").
bool HasExtension(const std::string& path, const std::string& extension);

}  // namespace zq

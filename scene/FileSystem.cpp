#include "scene/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zq {
namespace {

void SetError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string* error) {
    data.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open");
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot read");
            ::close(fd);
            data.clear();
            return false;
        }
        if (got == 0) break;
        data.insert(data.end(), chunk, chunk + got);
    }
    ::close(fd);
    return true;
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path) {
    temp_ = FolderOf(path) + "/.zq-save-XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
        Fail("cannot create a file in " + FolderOf(path));
        temp_.clear();
        return;
    }
    // Keep the permissions of the file being replaced; a new file gets the
    // usual 0666 less the umask.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    if (!committed_ && error_.empty()) error_ = "discarded";
}

bool AtomicFileWriter::Fail(const std::string& what) {
    if (error_.empty()) SetError(&error_, what);
    return false;
}

bool AtomicFileWriter::Write(const uint8_t* data, std::size_t size) {
    if (!Ok() || committed_) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd_, data + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return Fail("cannot write");
        }
        done += static_cast<std::size_t>(put);
    }
    written_ += size;
#ifdef SYNC_FILE_RANGE_WRITE
    // Start the disk on what is written so far, so that Commit's flush has
    // less left to wait for on a large file.
    constexpr uint64_t kFlushStep = 1u << 20;
    if (written_ - flushing_ >= kFlushStep) {
        ::sync_file_range(fd_, static_cast<off_t>(flushing_), static_cast<off_t>(written_ - flushing_),
                          SYNC_FILE_RANGE_WRITE);
        flushing_ = written_;
    }
#endif
    return true;
}

bool AtomicFileWriter::WriteAt(uint64_t offset, const uint8_t* data, std::size_t size) {
    if (!Ok() || committed_) return false;
    if (offset > written_ || size > written_ - offset) {
        errno = EINVAL;
        return Fail("cannot write past the end");
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            return Fail("cannot write");
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (!Ok() || committed_) return false;
    if (::fsync(fd_) != 0) return Fail("cannot flush to disk");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail("cannot write");
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return Fail("cannot replace");
    committed_ = true;
    return true;
}

bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data, std::string* error) {
    AtomicFileWriter file(path);
    if (file.Write(data.data(), data.size()) && file.Commit()) return true;
    if (error) *error = file.Error();
    return false;
}

bool HasExtension(const std::string& path, const std::string& extension) {
    if (path.size() < extension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        char c = path[path.size() - extension.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i]) return false;
    }
    return true;
}

}  // namespace zq

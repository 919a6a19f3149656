#include "scene/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zq {
namespace {

constexpr char kTempPrefix[] = ".zq-save-";
constexpr int kMaxLinkHops = 40;  // as the kernel's own limit for a path

// "cannot open: No such file or directory": what failed, and the system's reason.
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string TooLargeText(uint64_t maxBytes) {
    constexpr uint64_t kMB = uint64_t{1} << 20;
    if (maxBytes >= kMB && maxBytes % kMB == 0) return "file is larger than " + std::to_string(maxBytes / kMB) + " MB";
    return "file is larger than " + std::to_string(maxBytes) + " bytes";
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// ------------------------------------------------------------ open temporaries

// The temporary files of the saves under way, where a signal handler can
// reach them: fixed buffers, a state flag per slot and no locks, so that
// reading them from a handler is safe whatever the interrupted code held.
// This is process state by nature (a signal belongs to the process), hence
// the one file-level table.
enum SlotState : int { kSlotFree = 0, kSlotFilling = 1, kSlotOpen = 2 };

struct OpenTemporary {
    std::atomic<int> state{kSlotFree};
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler must read the slot state");

constexpr int kOpenSlots = 64;
OpenTemporary g_openTemporaries[kOpenSlots];

// -1 when the table is full or the name too long: that save still works, it
// only cannot be cleaned up by a signal (the next save in the folder will).
int RegisterTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kOpenSlots; ++i) {
        OpenTemporary& slot = g_openTemporaries[i];
        int expected = kSlotFree;
        if (!slot.state.compare_exchange_strong(expected, kSlotFilling, std::memory_order_acquire)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.state.store(kSlotOpen, std::memory_order_release);
        return i;
    }
    return -1;
}

void UnregisterTemporary(int slot) {
    if (slot >= 0 && slot < kOpenSlots) g_openTemporaries[slot].state.store(kSlotFree, std::memory_order_release);
}

// The signals that end a process on a user's or the system's request are
// held off while a temporary file is created and registered, so that no
// such file exists unregistered.
class TerminatingSignalsHeld {
public:
    TerminatingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, s);
        active_ = ::pthread_sigmask(SIG_BLOCK, &held, &previous_) == 0;
    }
    ~TerminatingSignalsHeld() {
        if (active_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
    TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

private:
    sigset_t previous_{};
    bool active_ = false;
};

// ------------------------------------------------------------ leftovers

// The PID in a temporary name `.zq-save-<pid>-<random>`, or 0.
pid_t PidOfTemporary(const char* name) {
    if (std::strncmp(name, kTempPrefix, sizeof kTempPrefix - 1) != 0) return 0;
    const char* p = name + sizeof kTempPrefix - 1;
    long long pid = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (digits >= 10) return 0;
        pid = pid * 10 + (*p - '0');
    }
    if (digits == 0 || *p != '-' || p[1] == '\0' || pid <= 0 || pid > INT_MAX) return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporary files in `folder` of saves whose process ended
// without cleaning up (killed, or the machine went down). A file of a
// running process, this one included, may be a save under way: it stays.
void RemoveStaleTemporaries(const std::string& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = PidOfTemporary(entry->d_name);
        if (pid == 0 || !ProcessIsGone(pid)) continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);  // closes dirFd too
}

// ------------------------------------------------------------ links

// The file a save of `path` replaces: the end of its chain of symbolic
// links, or `path` itself. A link that points at nothing yet names the file
// to create. False (errno ELOOP) for a chain that does not end.
bool FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
        if (n < 0 || static_cast<std::size_t>(n) >= to.size()) return true;  // let the save itself report it
        to.resize(static_cast<std::size_t>(n));
        if (!to.empty() && to.front() == '/') {
            target = to;
            continue;
        }
        // A relative link is read from its own folder as the kernel would,
        // with that folder's links resolved ("../x" behind a linked folder).
        std::string folder = FolderOf(target);
        if (char* real = ::realpath(folder.c_str(), nullptr)) {
            folder = real;
            std::free(real);
        }
        target = (folder == "/" ? "" : folder) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

// Gives the new file the permissions, and where allowed the owner and
// group, of the file it replaces; a new file gets 0666 less the umask.
void TakeOverAttributes(int fd, const std::string& replaced) {
    struct stat st {};
    if (::stat(replaced.c_str(), &st) == 0) {
        // Owner first: changing it may clear set-ID bits that fchmod then
        // puts back. Only a privileged process may give a file away, so a
        // refusal is the normal case and the save goes on.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)::fchown(fd, st.st_uid, st.st_gid);
        ::fchmod(fd, st.st_mode & 07777);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

// Makes the rename itself durable. The new file is complete and in place
// whatever this returns, so a failure here is not reported as a failed save.
void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FullPath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
    return FileExists(path) && ::access(path.c_str(), X_OK) == 0;
}

bool MayWriteTo(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

bool PathMissing(const std::string& path) { return ::access(path.c_str(), F_OK) != 0 && errno == ENOENT; }

bool PathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool RegularFileSize(const std::string& path, uint64_t& size) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool StampOfFile(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp.Size = static_cast<uint64_t>(st.st_size);
    // Status changes too: a file put back with its old modification time
    // still gets a new one.
    const auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    stamp.ChangedNs = std::max(ns(st.st_mtim), ns(st.st_ctim));
    stamp.Device = static_cast<uint64_t>(st.st_dev);
    stamp.Inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

bool MakePrivateFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

bool StatusOfPath(const std::string& path, PathStatus& status) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
    status.Link = S_ISLNK(st.st_mode);
    status.Folder = S_ISDIR(st.st_mode);
    status.RegularFile = S_ISREG(st.st_mode);
    status.Permissions = static_cast<uint32_t>(st.st_mode & 07777);
    status.Owner = static_cast<uint32_t>(st.st_uid);
    status.ModifiedSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    return true;
}

uint32_t CurrentUserId() { return static_cast<uint32_t>(::geteuid()); }

bool SetPermissions(const std::string& path, uint32_t permissions) {
    return ::chmod(path.c_str(), static_cast<mode_t>(permissions & 07777)) == 0;
}

bool RenamePath(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

int32_t CurrentProcessId() { return static_cast<int32_t>(::getpid()); }

bool ProcessExists(int32_t pid) {
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
    return errno != ESRCH;  // EPERM: it runs, as another user
}

Status CheckReadSize(const std::string& path, uint64_t maxBytes) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (static_cast<uint64_t>(st.st_size) <= maxBytes) return {};
    return Status::FileFailure(TooLargeText(maxBytes), path);
}

Status ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxBytes) {
    data.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::FileFailure(ErrnoText("cannot open"), path);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        if (static_cast<uint64_t>(st.st_size) > maxBytes) {
            ::close(fd);
            return Status::FileFailure(TooLargeText(maxBytes), path);
        }
        data.reserve(static_cast<std::size_t>(st.st_size));
    }
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            Status failed = Status::FileFailure(ErrnoText("cannot read"), path);
            ::close(fd);
            data.clear();
            return failed;
        }
        if (got == 0) break;
        // A file with no size of its own (a pipe, a device) or one that grows
        // while being read is held to the same limit.
        if (static_cast<uint64_t>(got) > maxBytes - data.size()) {
            ::close(fd);
            data.clear();
            data.shrink_to_fit();
            return Status::FileFailure(TooLargeText(maxBytes), path);
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    ::close(fd);
    return {};
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, NewFileMode mode) {
    if (!FollowLinks(path, target_)) {
        Fail("cannot follow the link " + path);
        return;
    }
    const std::string folder = FolderOf(target_);
    RemoveStaleTemporaries(folder);
    {
        const TerminatingSignalsHeld held;
        temp_ = folder + "/" + kTempPrefix + std::to_string(::getpid()) + "-XXXXXX";
        fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
        if (fd_ >= 0) slot_ = RegisterTemporary(temp_);
    }
    if (fd_ < 0) {
        Fail("cannot create a file in " + folder);
        temp_.clear();
        return;
    }
    // mkostemp made the file 0600, which a private file keeps.
    if (mode == NewFileMode::LikeReplaced) TakeOverAttributes(fd_, target_);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::ForgetTemporary() {
    UnregisterTemporary(slot_);
    slot_ = -1;
    temp_.clear();
}

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
    ForgetTemporary();
    if (!committed_ && error_.empty()) error_ = "discarded";
}

bool AtomicFileWriter::Fail(const std::string& what) {
    if (error_.empty()) error_ = ErrnoText(what);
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

bool AtomicFileWriter::Flush() {
    if (!Ok() || committed_) return false;
    if (::fsync(fd_) != 0) return Fail("cannot flush to disk");
    return true;
}

bool AtomicFileWriter::Commit() {
    if (!Ok() || committed_) return false;
    if (::fsync(fd_) != 0) return Fail("cannot flush to disk");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail("cannot write");
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail("cannot replace");
    committed_ = true;
    ForgetTemporary();
    FlushFolder(FolderOf(target_));
    return true;
}

Status WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data) {
    AtomicFileWriter file(path);
    if (file.Write(data.data(), data.size()) && file.Commit()) return {};
    return Status::FileFailure(file.Error(), path);
}

Status WritePrivateFileAtomic(const std::string& path, const std::vector<uint8_t>& data) {
    AtomicFileWriter file(path, NewFileMode::Private);
    if (file.Write(data.data(), data.size()) && file.Commit()) return {};
    return Status::FileFailure(file.Error(), path);
}

FileLock::~FileLock() { Release(); }

FileLock::Result FileLock::Lock(int fd, const std::string& path) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int why = errno;
        ::close(fd);
        errno = why;
        return why == EWOULDBLOCK ? Result::Busy : Result::Failed;
    }
    fd_ = fd;
    // Whoever held it before may have removed the file just before letting
    // go: a lock on a file no longer in the folder guards nothing.
    if (StillAt(path)) return Result::Locked;
    Release();
    errno = ENOENT;
    return Result::Missing;
}

FileLock::Result FileLock::Create(const std::string& path) {
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Failed;
    return Lock(fd, path);
}

FileLock::Result FileLock::TryLock(const std::string& path) {
    Release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? Result::Missing : Result::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return Result::Failed;
    }
    return Lock(fd, path);
}

bool FileLock::StillAt(const std::string& path) const {
    struct stat held {};
    struct stat named {};
    if (fd_ < 0 || ::fstat(fd_, &held) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void FileLock::RemoveAndRelease(const std::string& path) {
    if (StillAt(path)) ::unlink(path.c_str());
    Release();
}

void FileLock::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void RemoveOpenTemporaryFiles() noexcept {
    for (OpenTemporary& slot : g_openTemporaries)
        if (slot.state.load(std::memory_order_acquire) == kSlotOpen) ::unlink(slot.path);
}

bool HasControlCharacters(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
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

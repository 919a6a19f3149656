/*
 * Stores unsaved work as a pair of files per process, a copy and a text side file, and later finds
 * and hands over pairs whose process is gone. RecoveryWriter passes the newest document to its
 * thread, which by default calls WriteRecoveryCopy; the two sides share their state under mutex_.
 * FindRecoverable starts from the side files and accepts a pair only when size and checksum agree.
 * An entry found there goes to ClaimRecovery, and the claimed one to ReleaseRecovery or
 * DiscardRecovery. A copy without its side file is never listed, and the order of the file
 * operations relies on that.
 */
#include "workflow/Recovery.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "scene/FileSystem.h"

namespace zq {
namespace {

constexpr const char* kInfoHeader = "[ZyntraQuarrex Recovery]";
constexpr const char* kInfoExtension = ".info";
// A side file is a few short lines; anything larger is not one of ours.
constexpr uint64_t kInfoMaxBytes = 64 * 1024;
const char* const kCopyExtensions[] = {kRecoverTrackExtension, kRecoverTerrainExtension};

std::string WithSlash(std::string folder) {
    // An empty folder stays empty; adding the slash would turn it into the root folder.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string FilePath(const std::string& folder, int32_t pid, const char* extension) {
    return WithSlash(folder) + std::to_string(pid) + extension;
}

void SetError(std::string* error, const std::string& what) {
    if (error) *error = what;
}

// Reads errno when called, so it has to run before any later file call replaces the value.
// ClaimRecovery and ReleaseRecovery therefore build their message before they rename anything
// back.
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Each missing folder on the way is made private to the user: recovery
// copies are unsaved work nobody else should read.
bool MakeFolders(const std::string& folder, std::string* error) {
    const std::string path = WithSlash(folder);
    // The search starts at 1 to skip the leading slash, and the slash added at the end makes the
    // last folder count too: "/a/b" is handled as "/a", then "/a/b".
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (MakePrivateFolder(part)) continue;
        SetError(error, ErrnoText("cannot create " + part));
        return false;
    }
    // A last check on the whole path. errno is set by hand because the message takes its reason
    // from there.
    if (!IsFolder(path)) {
        errno = ENOTDIR;
        SetError(error, ErrnoText("cannot create " + path));
        return false;
    }
    return true;
}

// FNV-1a: enough to tell whether the copy on disk is the one its side file
// describes (a write of the pair cut between its two files).
uint64_t Checksum(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

template <typename T>
std::string Number(T value, int base = 10) {
    // 32 characters hold any 64-bit value in base 10 (at most 20 with the sign) or base 16 (16
    // digits, or 17 with a sign), but not in base 2. to_chars writes no terminating zero, hence
    // the string built from two pointers.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, base);
    return std::string(text, result.ptr);
}

template <typename T>
bool ParseNumber(const std::string& text, T& value, int base = 10) {
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The number must fill the whole text: "12x", " 12" and "+12" all fail. After a failure the
    // value may still have changed, as "12x" stores 12, so callers must go by the result.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Paths and names may hold any byte but '\0'; control characters and '%'
// are written as %XX so that every value stays on its own line.
std::string Encode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        // '%' is escaped as well, or Decode would take a literal "%41" in a path for an "A". "50%"
        // followed by a line feed becomes "50%25%0A".
        if (c < 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Decode(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        unsigned byte = 0;
        // Only '%' with two hex digits after it is an escape. Anything else, such as "%zz" or a
        // '%' at the very end, is copied unchanged, so decoding cannot fail.
        if (value[i] == '%' && i + 2 < value.size() && ParseNumber(value.substr(i + 1, 2), byte, 16)) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string LocalTimeStamp(int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    // The reentrant form is needed because this runs on the writer's thread while the window's
    // thread may also be converting times.
    if (!::localtime_r(&t, &tm)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// Size and checksum are taken from the same bytes that go into the copy, which is what lets
// MatchingCopy pair the two files. LocalTime is for a person reading the file; ParseInfo skips it.
std::string InfoText(const RecoveryDocument& document, int32_t pid, int64_t time) {
    std::string text = std::string(kInfoHeader) + "\n";
    text += "OriginalPath=" + Encode(document.originalPath) + "\n";
    text += "DisplayName=" + Encode(document.displayName) + "\n";
    text += "WriterPid=" + Number(pid) + "\n";
    text += "Time=" + Number(time) + "\n";
    text += "LocalTime=" + LocalTimeStamp(time) + "\n";
    text += "Size=" + Number(static_cast<uint64_t>(document.bytes.size())) + "\n";
    text += "Checksum=" + Number(Checksum(document.bytes), 16) + "\n";
    return text;
}

struct Info {
    std::string originalPath;
    std::string displayName;
    int64_t time = 0;
    uint64_t size = 0;
    uint64_t checksum = 0;
};

// The first line must be the header. After it, lines without '=' and unknown keys are skipped, so
// new keys can be added without breaking this reader. The path and the name may be missing, but
// the four numbers must all be present and parse.
bool ParseInfo(const std::string& text, Info& info) {
    std::size_t at = 0;
    bool header = false, pid = false, time = false, size = false, checksum = false;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // For a last line without a line feed this steps past the end of the text, which ends the
        // loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!header) {
            if (line != kInfoHeader) return false;
            header = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        // Only the first '=' splits the line, so a path may contain more of them.
        const std::string value = line.substr(equals + 1);
        int32_t writer = 0;
        if (key == "OriginalPath") {
            info.originalPath = Decode(value);
        } else if (key == "DisplayName") {
            info.displayName = Decode(value);
        } else if (key == "WriterPid") {
            // The number is only checked for being one, and not compared with the file name. A
            // claim renames the side file without rewriting it, so after a claim the two differ.
            pid = ParseNumber(value, writer);
        } else if (key == "Time") {
            time = ParseNumber(value, info.time);
        } else if (key == "Size") {
            size = ParseNumber(value, info.size);
        } else if (key == "Checksum") {
            checksum = ParseNumber(value, info.checksum, 16);
        }
    }
    return header && pid && time && size && checksum;
}

// "1234.info" -> 1234; false for any other name.
bool InfoFilePid(const std::string& name, int32_t& pid) {
    const std::size_t ext = std::strlen(kInfoExtension);
    if (name.size() <= ext || name.compare(name.size() - ext, ext, kInfoExtension) != 0) return false;
    const std::string digits = name.substr(0, name.size() - ext);
    // from_chars would accept a minus sign, so the characters are checked first. A number too
    // large for int32_t then fails in ParseNumber, and 0 is refused as well.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return ParseNumber(digits, pid) && pid > 0;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
    uint64_t size = 0;
    // The size is tested before reading, so a huge file of that name is never loaded.
    if (!RegularFileSize(path, size) || size > kInfoMaxBytes) return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The copy of `pid` that its side file describes, if one is on disk.
bool MatchingCopy(const std::string& folder, int32_t pid, const Info& info, std::string& path, RecoveryKind& kind) {
    // Both kinds can be on disk when a write was cut before the old kind was removed. The checksum
    // then decides which one the side file means. Comparing sizes first avoids reading and hashing
    // a file that cannot match.
    for (const char* extension : kCopyExtensions) {
        const std::string candidate = FilePath(folder, pid, extension);
        uint64_t size = 0;
        if (!RegularFileSize(candidate, size) || size != info.size) continue;
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(candidate, bytes) || Checksum(bytes) != info.checksum) continue;
        path = candidate;
        kind = std::strcmp(extension, kRecoverTrackExtension) == 0 ? RecoveryKind::Track : RecoveryKind::Terrain;
        return true;
    }
    return false;
}

const char* ExtensionOf(const RecoveryEntry& entry) {
    return entry.kind == RecoveryKind::Track ? kRecoverTrackExtension : kRecoverTerrainExtension;
}

bool AnyOwnFile(const std::string& folder, int32_t pid) {
    if (PathExists(FilePath(folder, pid, kInfoExtension))) return true;
    for (const char* extension : kCopyExtensions)
        if (PathExists(FilePath(folder, pid, extension))) return true;
    return false;
}

}  // namespace

// An empty result switches recovery off: RecoveryWriter drops its requests, WriteRecoveryCopy
// reports an error and FindRecoverable finds nothing.
std::string RecoveryFolderFor(const char* xdgStateHome, const char* home) {
    // A relative XDG folder is invalid by the XDG rules and is ignored.
    if (xdgStateHome && xdgStateHome[0] == '/') return WithSlash(xdgStateHome) + "ZyntraQuarrex/recovery/";
    if (home && home[0] == '/') return WithSlash(home) + ".local/state/ZyntraQuarrex/recovery/";
    return {};
}

std::string RecoveryFolder() { return RecoveryFolderFor(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

int32_t OwnProcessId() { return CurrentProcessId(); }

bool WriteRecoveryCopy(const std::string& folder, const RecoveryDocument& document, int32_t pid, std::string* error) {
    if (folder.empty()) {
        SetError(error, "no folder for recovery copies");
        return false;
    }
    // Holds the pointer from kCopyExtensions, not the document's own text, because the loop at the
    // end tells the other kind apart by comparing pointers.
    const char* extension = nullptr;
    for (const char* known : kCopyExtensions)
        if (document.extension == known) extension = known;
    if (!extension) {
        SetError(error, "not a track or terrain file: " + document.extension);
        return false;
    }
    if (!MakeFolders(folder, error)) return false;
    // The copy first, its description second: a pair cut in between (a
    // crash, a full disk) has a side file that no longer matches and is not
    // offered, rather than the wrong bytes under the original's name.
    std::string why;
    const std::string copy = FilePath(folder, pid, extension);
    if (!WriteFileAtomic(copy, document.bytes, &why)) {
        SetError(error, copy + ": " + why);
        return false;
    }
    const std::string info = FilePath(folder, pid, kInfoExtension);
    const std::string text = InfoText(document, pid, static_cast<int64_t>(std::time(nullptr)));
    if (!WriteFileAtomic(info, std::vector<uint8_t>(text.begin(), text.end()), &why)) {
        SetError(error, info + ": " + why);
        return false;
    }
    // The other kind goes only once the new pair is complete. The result of the removal is not
    // checked, since a leftover does not match the new side file's checksum.
    for (const char* other : kCopyExtensions)
        if (other != extension) RemoveFile(FilePath(folder, pid, other));
    return true;
}

void RemoveRecoveryFiles(const std::string& folder, int32_t pid) {
    if (folder.empty()) return;
    // The side file goes first: if the rest is cut short, what remains is a copy that is not
    // offered.
    RemoveFile(FilePath(folder, pid, kInfoExtension));
    for (const char* extension : kCopyExtensions) RemoveFile(FilePath(folder, pid, extension));
}

// ------------------------------------------------------------------ writer

RecoveryWriter::RecoveryWriter(std::string folder, int32_t pid, Store store)
    : folder_(std::move(folder)), pid_(pid), store_(std::move(store)), worker_([this] { Run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        // Set under the lock so that the thread cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void RecoveryWriter::Write(RecoveryDocument document) {
    if (folder_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(document);  // an older request still waiting is superseded
    }
    wake_.notify_one();
}

void RecoveryWriter::Remove() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Dropped before the wait, because the thread goes from one write to the next without giving
    // up the lock and would start on this request.
    pending_.reset();
    // A write already under way finishes first; the lock then keeps the
    // thread from starting another until the files are gone.
    idle_.wait(lock, [this] { return !writing_; });
    RemoveRecoveryFiles(folder_, pid_);
}

void RecoveryWriter::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both tests are needed: pending_ is already empty while the request taken from it is being
    // written.
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

bool RecoveryWriter::Waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.has_value();
}

std::string RecoveryWriter::LastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}

void RecoveryWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A waiting request is served even when stopping_ is set, so the destructor's join()
        // returns only after the last document has been handed to store_.
        wake_.wait(lock, [this] { return pending_.has_value() || stopping_; });
        if (!pending_) return;  // stopping, and nothing left to write
        // The document is moved out so that Write() can leave a newer one while the disk is busy.
        // Emptying pending_ and setting writing_ under the same lock leaves no moment at which
        // WaitIdle() could see the writer as idle.
        RecoveryDocument document = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        std::string error;
        // Runs without the lock; otherwise Write() would block the window for as long as the disk
        // takes.
        const bool ok = store_(folder_, document, pid_, &error);
        lock.lock();
        writing_ = false;
        lastError_ = ok ? std::string() : (error.empty() ? "cannot write the recovery copy" : error);
        // Wakes all waiters, since Remove() and WaitIdle() may be waiting at once for different
        // conditions.
        idle_.notify_all();
    }
}

// ------------------------------------------------------------------ finding and claiming

bool ProcessRunning(int32_t pid) { return ProcessExists(pid); }

std::vector<RecoveryEntry> FindRecoverable(const std::string& folder) {
    std::vector<RecoveryEntry> found;
    if (folder.empty()) return found;
    std::vector<std::string> names;
    if (!ListFolder(folder, names)) return found;
    std::vector<int32_t> pids;
    for (const std::string& name : names) {
        int32_t pid = 0;
        if (InfoFilePid(name, pid)) pids.push_back(pid);
    }

    for (int32_t pid : pids) {
        // If the system has given the number to some other process, the pair is passed over for
        // now and can be found once that process ends.
        if (ProcessRunning(pid)) continue;
        RecoveryEntry entry;
        entry.pid = pid;
        entry.infoPath = FilePath(folder, pid, kInfoExtension);
        std::string text;
        Info info;
        // A pair that cannot be read or does not match is skipped but left on disk.
        if (!ReadSmallFile(entry.infoPath, text) || !ParseInfo(text, info)) continue;
        if (!MatchingCopy(folder, pid, info, entry.copyPath, entry.kind)) continue;
        entry.originalPath = info.originalPath;
        entry.displayName = info.displayName;
        entry.time = info.time;
        found.push_back(std::move(entry));
    }
    std::sort(found.begin(), found.end(), [](const RecoveryEntry& a, const RecoveryEntry& b) {
        // The process ID settles equal times, so the order does not depend on how the folder was
        // listed.
        return a.time != b.time ? a.time < b.time : a.pid < b.pid;
    });
    return found;
}

bool ClaimRecovery(const RecoveryEntry& entry, RecoveryEntry& claimed, int32_t pid, std::string* error) {
    const std::string folder = FolderOf(entry.infoPath);
    // Filled in before any check, so on failure it names files that were not moved; callers must
    // go by the result.
    claimed = entry;
    claimed.pid = pid;
    claimed.infoPath = FilePath(folder, pid, kInfoExtension);
    claimed.copyPath = FilePath(folder, pid, ExtensionOf(entry));
    // The files already carry this process's names, so there is nothing to move.
    if (entry.pid == pid) return true;
    // Claim before this editor writes a copy of its own, which the move
    // would replace.
    if (AnyOwnFile(folder, pid)) {
        SetError(error, "this editor already keeps a recovery copy");
        return false;
    }
    // Renaming the side file is the claim itself: of several editors doing
    // it at once exactly one succeeds, and the others find it gone (ENOENT)
    // and leave the copy alone.
    if (!RenamePath(entry.infoPath, claimed.infoPath)) {
        SetError(error, ErrnoText(entry.infoPath));
        return false;
    }
    // With 1200 claimed by 3400, 1200.info has become 3400.info by now and 1200.zytrack follows.
    // If that fails, the side file gets its old name back, so the pair can be found again.
    if (!RenamePath(entry.copyPath, claimed.copyPath)) {
        SetError(error, ErrnoText(entry.copyPath));
        RenamePath(claimed.infoPath, entry.infoPath);
        return false;
    }
    return true;
}

bool ReleaseRecovery(const RecoveryEntry& claimed, const RecoveryEntry& original, std::string* error) {
    // Equal paths mean that the claim moved nothing.
    if (claimed.infoPath == original.infoPath) return true;
    // The copy goes back before the side file that makes it visible.
    if (!RenamePath(claimed.copyPath, original.copyPath)) {
        SetError(error, ErrnoText(claimed.copyPath));
        return false;
    }
    if (!RenamePath(claimed.infoPath, original.infoPath)) {
        SetError(error, ErrnoText(claimed.infoPath));
        // Puts the copy back beside the side file that could not be moved, so the pair stays
        // together under the claimed names.
        RenamePath(original.copyPath, claimed.copyPath);
        return false;
    }
    return true;
}

void DiscardRecovery(const RecoveryEntry& entry) {
    // As in RemoveRecoveryFiles, the side file goes first so that a half-finished removal is not
    // offered again.
    RemoveFile(entry.infoPath);
    RemoveFile(entry.copyPath);
}

std::string RecoveryTimeText(int64_t time) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    // The month is checked because it indexes kMonths below.
    if (!::localtime_r(&t, &tm) || tm.tm_mon < 0 || tm.tm_mon > 11) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d %s %04d %02d:%02d", tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min);
    return text;
}

std::string RecoveryMessage(const RecoveryEntry& entry) {
    const std::string name = entry.displayName.empty() ? std::string("your work") : entry.displayName;
    return "ZyntraQuarrex closed without saving " + name + ". A recovery copy from " + RecoveryTimeText(entry.time) +
           " is available.";
}

}  // namespace zq

#include "workflow/Recovery.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace zq {
namespace {

constexpr const char* kInfoHeader = "[ZyntraQuarrex Recovery]";
constexpr const char* kInfoExtension = ".info";
// A side file is a few short lines; anything larger is not one of ours.
constexpr uint64_t kInfoMaxBytes = 64 * 1024;
const char* const kCopyExtensions[] = {kRecoverTrackExtension, kRecoverTerrainExtension};
constexpr int kRandomDigits = 16;

std::string WithSlash(std::string folder) {
    // An empty folder stays empty; adding the slash would turn it into the root folder.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string WithoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string FilePath(const std::string& folder, const std::string& name, const char* extension) {
    return WithSlash(folder) + name + extension;
}

// A failure in the words the recovery messages show (each names its file).
Status Fail(std::string what) { return Status::FileFailure(std::move(what)); }

// Reads errno when called, so it has to run before any later file call replaces the value.
// ClaimRecovery and ReleaseRecovery therefore build their message before they rename anything
// back.
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool EndsWith(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

bool AllOf(const std::string& text, std::size_t from, std::size_t to, bool (*ok)(char)) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (!ok(text[i])) return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }

// A byte that would end a line of the side file, or that a file name taken
// from text must not hold.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool HasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); });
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

// The name part of an editor's files: "<pid>-<start>-<random>", or an old
// copy's "<pid>" alone (which has no lock).
struct WriterName {
    int32_t pid = 0;
    bool old = false;
};

bool ParseWriterName(const std::string& name, WriterName& writer) {
    const std::size_t first = name.find('-');
    if (first == std::string::npos) {
        writer.old = true;
        return AllOf(name, 0, name.size(), IsDigit) && ParseNumber(name, writer.pid) && writer.pid > 0;
    }
    const std::size_t second = name.find('-', first + 1);
    if (second == std::string::npos || name.size() - second - 1 != kRandomDigits) return false;
    writer.old = false;
    return AllOf(name, 0, first, IsDigit) && AllOf(name, first + 1, second, IsDigit) &&
           AllOf(name, second + 1, name.size(), IsHexDigit) && ParseNumber(name.substr(0, first), writer.pid) &&
           writer.pid > 0;
}

int32_t PidOfName(const std::string& name) {
    WriterName writer;
    return ParseWriterName(name, writer) ? writer.pid : 0;
}

// The folder as PrepareRecoveryFolder leaves it: a real folder of this user.
// Nothing is read from or removed in any other.
bool FolderIsOurs(const std::string& folder) {
    PathStatus status;
    return StatusOfPath(WithoutSlash(folder), status) && !status.Link && status.Folder &&
           status.Owner == CurrentUserId();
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

// Paths and names may hold any byte but '\0'; control characters and '%'
// are written as %XX so that every value stays on its own line.
std::string Encode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (IsControl(c) || c == '%') {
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

std::string InfoText(const RecoveryDocument& document, int32_t pid, int64_t time) {
    // A path or name with a control character would be refused when read
    // back, and the work with it: the copy is kept as a document without
    // a file instead, its name shown with the characters replaced.
    const std::string original = HasControl(document.originalPath) ? std::string() : document.originalPath;
    std::string name = document.displayName;
    for (char& c : name)
        if (IsControl(static_cast<unsigned char>(c))) c = '?';
    std::string text = std::string(kInfoHeader) + "\n";
    text += "OriginalPath=" + Encode(original) + "\n";
    text += "DisplayName=" + Encode(name) + "\n";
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

bool ParseInfo(const std::string& text, Info& info) {
    std::size_t at = 0;
    bool header = false, pid = false, time = false, size = false, checksum = false;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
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
        const std::string value = line.substr(equals + 1);
        int32_t writer = 0;
        if (key == "OriginalPath") {
            info.originalPath = Decode(value);
        } else if (key == "DisplayName") {
            info.displayName = Decode(value);
        } else if (key == "WriterPid") {
            pid = ParseNumber(value, writer);
        } else if (key == "Time") {
            time = ParseNumber(value, info.time);
        } else if (key == "Size") {
            size = ParseNumber(value, info.size);
        } else if (key == "Checksum") {
            checksum = ParseNumber(value, info.checksum, 16);
        }
    }
    // A name that is opened or shown never holds a NUL or another control
    // character, whether written raw or encoded: such a side file is not
    // one of ours.
    if (HasControl(info.originalPath) || HasControl(info.displayName)) return false;
    return header && pid && time && size && checksum;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
    uint64_t size = 0;
    if (!RegularFileSize(path, size) || size > kInfoMaxBytes) return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, kInfoMaxBytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool ReadInfo(const std::string& path, Info& info) {
    std::string text;
    return ReadSmallFile(path, text) && ParseInfo(text, info);
}

// The copy of `name` that its side file describes, if one is on disk.
bool MatchingCopy(const std::string& folder, const std::string& name, const Info& info, std::string& path,
                  RecoveryKind& kind) {
    for (const char* extension : kCopyExtensions) {
        const std::string candidate = FilePath(folder, name, extension);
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

bool AnyOwnFile(const std::string& folder, const std::string& name) {
    if (PathExists(FilePath(folder, name, kInfoExtension))) return true;
    for (const char* extension : kCopyExtensions)
        if (PathExists(FilePath(folder, name, extension))) return true;
    return false;
}

// Another editor may be looking at a lock for a moment (to see whether its
// owner still runs): a lock held that briefly is waited for, a running
// editor's lock is not.
FileLock::Result TakeLockOfOthers(FileLock& lock, const std::string& path, int tries) {
    FileLock::Result result = lock.TryLock(path);
    for (int i = 1; i < tries && result == FileLock::Result::Busy; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        result = lock.TryLock(path);
    }
    return result;
}

constexpr int kLookTries = 3;    // a look at the folder passes over a busy lock soon
constexpr int kClaimTries = 50;  // a claim waits up to about 0.1 s for another's look

// True when a running editor holds the files of `name`. `lock` then stays
// empty; otherwise it holds the lock of a new-style name whose lock file is
// still there, so nobody else takes the files while the caller works on them.
bool HeldByRunningEditor(const std::string& folder, const std::string& name, const WriterName& writer, int32_t ownPid,
                         FileLock& lock, int tries) {
    if (writer.old) return writer.pid != ownPid && ProcessRunning(writer.pid);
    switch (TakeLockOfOthers(lock, FilePath(folder, name, kRecoverLockExtension), tries)) {
        case FileLock::Result::Locked:
        case FileLock::Result::Missing:
            return false;
        case FileLock::Result::Busy:
        case FileLock::Result::Failed:
            return true;  // a lock file that cannot even be looked at is left alone
    }
    return true;
}

// The writer names present in the folder, each with whether any of its
// files is there.
std::vector<std::string> WriterNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::vector<std::string> files;
    if (!ListFolder(folder, files)) return names;
    for (const std::string& file : files) {
        for (const char* extension :
             {kInfoExtension, kRecoverTrackExtension, kRecoverTerrainExtension, kRecoverLockExtension}) {
            if (!EndsWith(file, extension)) continue;
            const std::string name = file.substr(0, file.size() - std::strlen(extension));
            WriterName writer;
            if (ParseWriterName(name, writer)) names.push_back(name);
            break;
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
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

Status PrepareRecoveryFolder(const std::string& folder) {
    if (folder.empty()) {
        return Fail("no folder for recovery copies");
    }
    // Each missing folder on the way is made private to the user too.
    const std::string path = WithSlash(folder);
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (MakePrivateFolder(part)) continue;
        return Fail(ErrnoText("cannot create " + part));
    }
    const std::string own = WithoutSlash(folder);
    PathStatus status;
    if (!StatusOfPath(own, status)) {
        return Fail(ErrnoText("cannot create " + own));
    }
    if (status.Link) {
        return Fail("the recovery folder " + own +
                    " is a symbolic link; recovery copies are kept only in a folder of your own");
    }
    if (!status.Folder) {
        errno = ENOTDIR;
        return Fail(ErrnoText("cannot create " + own));
    }
    if (status.Owner != CurrentUserId()) {
        return Fail("the recovery folder " + own + " belongs to another user");
    }
    if ((status.Permissions & 0777) != 0700 && !SetPermissions(own, 0700)) {
        return Fail(ErrnoText("cannot make " + own + " private"));
    }
    return {};
}

int32_t OwnProcessId() { return CurrentProcessId(); }

std::string NewRecoveryName(int32_t pid) {
    uint64_t random = 0;
    try {
        std::random_device device;
        random = (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No source of randomness: the clock's nanoseconds still tell two
        // editors of one PID and one second apart.
        random =
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull;
    }
    std::string digits = Number(random, 16);
    digits.insert(0, kRandomDigits - digits.size(), '0');
    return Number(pid) + "-" + Number(static_cast<int64_t>(std::time(nullptr))) + "-" + digits;
}

Status WriteRecoveryCopy(const std::string& folder, const RecoveryDocument& document, const std::string& name) {
    const char* extension = nullptr;
    for (const char* known : kCopyExtensions)
        if (document.extension == known) extension = known;
    if (!extension) {
        return Fail("not a track or terrain file: " + document.extension);
    }
    if (Status ready = PrepareRecoveryFolder(folder); !ready) return ready;
    // The copy first, its description second: a pair cut in between (a
    // crash, a full disk) has a side file that no longer matches and is not
    // offered, rather than the wrong bytes under the original's name.
    const std::string copy = FilePath(folder, name, extension);
    if (const Status written = WritePrivateFileAtomic(copy, document.bytes); !written) {
        return Fail(written.Text());
    }
    const std::string info = FilePath(folder, name, kInfoExtension);
    const std::string text = InfoText(document, PidOfName(name), static_cast<int64_t>(std::time(nullptr)));
    if (const Status written = WritePrivateFileAtomic(info, std::vector<uint8_t>(text.begin(), text.end()));
        !written) {
        return Fail(written.Text());
    }
    for (const char* other : kCopyExtensions)
        if (other != extension) RemoveFile(FilePath(folder, name, other));
    return {};
}

void RemoveRecoveryFiles(const std::string& folder, const std::string& name) {
    if (folder.empty()) return;
    RemoveFile(FilePath(folder, name, kInfoExtension));
    for (const char* extension : kCopyExtensions) RemoveFile(FilePath(folder, name, extension));
}

// ------------------------------------------------------------------ the lock

RecoveryLock::RecoveryLock(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

RecoveryLock::~RecoveryLock() {
    if (lock_.Held()) lock_.RemoveAndRelease(Path());
}

std::string RecoveryLock::Path() const { return FilePath(folder_, name_, kRecoverLockExtension); }

Status RecoveryLock::Acquire() {
    const std::string path = Path();
    if (lock_.Held() && lock_.StillAt(path)) return {};
    lock_.Release();
    if (Status ready = PrepareRecoveryFolder(folder_); !ready) return ready;
    // Another editor looking at the new file (or removing it as left over,
    // before this one locked it) only makes this one try again.
    for (int attempt = 0; attempt < kClaimTries; ++attempt) {
        FileLock::Result result = lock_.Create(path);
        if (result == FileLock::Result::Failed && errno == EEXIST) result = lock_.TryLock(path);
        if (result == FileLock::Result::Locked) return {};
        if (result == FileLock::Result::Failed) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Fail(ErrnoText("cannot lock " + path));
}

// ------------------------------------------------------------------ writer

RecoveryWriter::RecoveryWriter(std::string folder, std::string name, Store store)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      store_(std::move(store)),
      lock_(folder_, name_),
      worker_([this] { Run(); }) {}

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

void RecoveryWriter::SetFailureObserver(FailureObserver observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

bool RecoveryWriter::Prepare() {
    if (folder_.empty()) return false;
    Status held;
    {
        std::lock_guard<std::mutex> guard(lockMutex_);
        held = lock_.Acquire();
    }
    if (!held) Failed(held.Message().empty() ? "cannot lock the recovery copy" : held.Message());
    return held.IsOk();
}

void RecoveryWriter::Failed(const std::string& reason) {
    FailureObserver tell;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastError_ = reason;
        if (reason == lastTold_) return;
        lastTold_ = reason;
        failures_.push_back(reason);
        tell = observer_;
    }
    if (tell) tell(reason);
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
    pending_.reset();
    // A write already under way finishes first; the lock then keeps the
    // thread from starting another until the files are gone.
    idle_.wait(lock, [this] { return !writing_; });
    RemoveRecoveryFiles(folder_, name_);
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

std::string RecoveryWriter::FailureLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string log;
    for (const std::string& reason : failures_) log += "ZyntraQuarrex: " + RecoveryFailureMessage(reason) + "\n";
    return log;
}

Status RecoveryWriter::Claim(const RecoveryEntry& entry, RecoveryEntry& claimed) {
    // No write of this editor's own copy may land while the claimed files
    // take its names.
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !writing_; });
    {
        std::lock_guard<std::mutex> guard(lockMutex_);
        if (Status held = lock_.Acquire(); !held) return held;
    }
    return ClaimRecovery(entry, claimed, name_);
}

Status RecoveryWriter::Keep(const RecoveryDocument& document) {
    {
        // A copy is written only under the lock: without it, another editor
        // would take it for one left by a crash.
        std::lock_guard<std::mutex> guard(lockMutex_);
        if (Status held = lock_.Acquire(); !held) return held;
    }
    return store_(folder_, document, name_);
}

void RecoveryWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_.has_value() || stopping_; });
        if (!pending_) return;  // stopping, and nothing left to write
        RecoveryDocument document = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        const Status kept = Keep(document);
        if (kept) {
            lock.lock();
            lastError_.clear();
            lastTold_.clear();
        } else {
            // Told before the write counts as finished, so WaitIdle sees it told.
            Failed(kept.Message().empty() ? "cannot write the recovery copy" : kept.Message());
            lock.lock();
        }
        writing_ = false;
        idle_.notify_all();
    }
}

// ------------------------------------------------------------------ finding and claiming

bool ProcessRunning(int32_t pid) { return ProcessExists(pid); }

std::vector<RecoveryEntry> FindRecoverable(const std::string& folder, int32_t ownPid) {
    std::vector<RecoveryEntry> found;
    if (folder.empty() || !FolderIsOurs(folder)) return found;
    for (const std::string& name : WriterNamesIn(folder)) {
        RecoveryEntry entry;
        entry.name = name;
        entry.infoPath = FilePath(folder, name, kInfoExtension);
        if (!PathExists(entry.infoPath)) continue;
        WriterName writer;
        ParseWriterName(name, writer);
        FileLock look;
        if (HeldByRunningEditor(folder, name, writer, ownPid, look, kLookTries)) continue;
        look.Release();  // at once: a claim by another editor may be waiting for it
        Info info;
        if (!ReadInfo(entry.infoPath, info)) continue;
        if (!MatchingCopy(folder, name, info, entry.copyPath, entry.kind)) continue;
        entry.pid = writer.pid;
        entry.originalPath = info.originalPath;
        entry.displayName = info.displayName;
        entry.time = info.time;
        found.push_back(std::move(entry));
    }
    std::sort(found.begin(), found.end(), [](const RecoveryEntry& a, const RecoveryEntry& b) {
        return a.time != b.time ? a.time < b.time : a.name < b.name;
    });
    return found;
}

int RemoveUnreadableRecovery(const std::string& folder, int64_t now, int32_t ownPid) {
    if (folder.empty() || !FolderIsOurs(folder)) return 0;
    constexpr int64_t kAge = kUnreadableRecoveryDays * 24 * 60 * 60;
    int removed = 0;
    for (const std::string& name : WriterNamesIn(folder)) {
        WriterName writer;
        ParseWriterName(name, writer);
        FileLock lock;  // held while the files go
        if (HeldByRunningEditor(folder, name, writer, ownPid, lock, kLookTries)) continue;
        const std::string lockPath = FilePath(folder, name, kRecoverLockExtension);
        std::vector<std::string> files;
        for (const char* extension : {kInfoExtension, kRecoverTrackExtension, kRecoverTerrainExtension}) {
            const std::string path = FilePath(folder, name, extension);
            PathStatus status;
            if (StatusOfPath(path, status)) files.push_back(path);
        }
        if (files.empty()) {
            // The lock of an editor that ended with nothing to recover.
            if (lock.Held()) lock.RemoveAndRelease(lockPath);
            continue;
        }
        Info info;
        std::string copy;
        RecoveryKind kind = RecoveryKind::Track;
        if (ReadInfo(FilePath(folder, name, kInfoExtension), info) && MatchingCopy(folder, name, info, copy, kind))
            continue;  // offered, not removed
        int64_t newest = 0;
        for (const std::string& path : files) {
            PathStatus status;
            if (StatusOfPath(path, status)) newest = std::max(newest, status.ModifiedSec);
        }
        if (now - newest < kAge) continue;
        for (const std::string& path : files) RemoveFile(path);
        if (lock.Held()) lock.RemoveAndRelease(lockPath);
        ++removed;
    }
    return removed;
}

Status ClaimRecovery(const RecoveryEntry& entry, RecoveryEntry& claimed, const std::string& ownName) {
    const std::string folder = FolderOf(entry.infoPath);
    claimed = entry;
    claimed.name = ownName;
    claimed.pid = PidOfName(ownName);
    claimed.infoPath = FilePath(folder, ownName, kInfoExtension);
    claimed.copyPath = FilePath(folder, ownName, ExtensionOf(entry));
    if (entry.name == ownName) return {};
    // Claim before this editor writes a copy of its own, which the move
    // would replace.
    if (AnyOwnFile(folder, ownName)) {
        return Fail("this editor already keeps a recovery copy");
    }
    WriterName writer;
    if (!ParseWriterName(entry.name, writer)) {
        return Fail("not a recovery copy: " + entry.infoPath);
    }
    // The lock of the editor that wrote it keeps every other claimant (and
    // the clean-up) off the files until they have moved.
    FileLock lock;
    if (HeldByRunningEditor(folder, entry.name, writer, claimed.pid, lock, kClaimTries)) {
        return Fail(entry.infoPath + " belongs to an editor that is running");
    }
    // Renaming the side file is the claim itself: of several editors doing
    // it at once exactly one succeeds, and the others find it gone (ENOENT)
    // and leave the copy alone.
    if (!RenamePath(entry.infoPath, claimed.infoPath)) {
        return Fail(ErrnoText(entry.infoPath));
    }
    if (!RenamePath(entry.copyPath, claimed.copyPath)) {
        Status failed = Fail(ErrnoText(entry.copyPath));
        RenamePath(claimed.infoPath, entry.infoPath);
        return failed;
    }
    if (lock.Held()) lock.RemoveAndRelease(FilePath(folder, entry.name, kRecoverLockExtension));
    return {};
}

Status ReleaseRecovery(const RecoveryEntry& claimed, const RecoveryEntry& original) {
    if (claimed.infoPath == original.infoPath) return {};
    // The copy goes back before the side file that makes it visible. Its
    // old lock file is gone, so nobody holds it: the next start offers it.
    if (!RenamePath(claimed.copyPath, original.copyPath)) {
        return Fail(ErrnoText(claimed.copyPath));
    }
    if (!RenamePath(claimed.infoPath, original.infoPath)) {
        Status failed = Fail(ErrnoText(claimed.infoPath));
        RenamePath(original.copyPath, claimed.copyPath);
        return failed;
    }
    return {};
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

std::string RecoveryUnreadableMessage(const RecoveryEntry& entry) {
    std::string name = entry.displayName;
    if (name.empty()) name = entry.originalPath;
    if (name.empty()) name = entry.copyPath;
    return "The recovery copy of " + name + " could not be read.";
}

std::string RecoveryFailureMessage(const std::string& reason) { return "Could not save a recovery copy: " + reason; }

std::string RecoveryCleanupMessage(int count) {
    const std::string days = std::to_string(kUnreadableRecoveryDays);
    if (count == 1) return "Removed 1 recovery copy that could not be read and was older than " + days + " days.";
    return "Removed " + std::to_string(count) + " recovery copies that could not be read and were older than " + days +
           " days.";
}

}  // namespace zq

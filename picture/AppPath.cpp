#include "picture/AppPath.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <system_error>
#include <vector>

#include "scene/FileSystem.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

// As the system gives up on a chain of links (ELOOP).
constexpr int kMaxLinks = 40;
// Copies of pictures of the same name but other content, "Name-2" and on.
constexpr int kMaxCopyNumber = 1000;

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The components of a slashed name; empty ones and "." say nothing.
std::vector<std::string> Components(const std::string& slashed) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= slashed.size();) {
        const std::size_t end = std::min(slashed.find('/', start), slashed.size());
        std::string part = slashed.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// "/x" (from "\x" too), and a drive "C:" with or without a path after it.
bool IsAbsoluteName(const std::string& slashed) {
    if (!slashed.empty() && slashed[0] == '/') return true;
    return slashed.size() >= 2 && slashed[1] == ':' && std::isalpha(static_cast<unsigned char>(slashed[0]));
}

std::vector<std::string> PathComponents(const fs::path& p) {
    std::vector<std::string> out;
    for (const fs::path& c : p) out.push_back(c.string());
    return out;
}

enum class Reach { Inside, Missing, Outside };

// Walks `pending` from `at` the way the system resolves a path, following
// links, without ever looking at an entry outside the application folder.
// `at` is always a canonical path: the folder, something below it, or one
// of its ancestors. Ancestors of a canonical path are plain folders, so a
// walk that climbs above the folder (a link to "../App/x") may come back
// down its own chain without a look; any other step from there leaves it.
class ContainedWalk {
public:
    explicit ContainedWalk(fs::path root) : root_(std::move(root)), rootParts_(PathComponents(root_)) {}

    const fs::path& Root() const { return root_; }

    Reach Walk(fs::path& at, std::deque<std::string> pending) {
        while (!pending.empty()) {
            const std::string part = std::move(pending.front());
            pending.pop_front();
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                at = at.parent_path();
                continue;
            }
            const std::vector<std::string> atParts = PathComponents(at);
            if (!IsInside(atParts)) {
                // Above the folder: only the way back down stays contained.
                if (atParts.size() < rootParts_.size() && IsPrefix(atParts, rootParts_) &&
                    rootParts_[atParts.size()] == part) {
                    at /= part;
                    continue;
                }
                return Reach::Outside;
            }
            const fs::path next = at / part;
            std::error_code ec;
            const fs::file_status status = fs::symlink_status(next, ec);
            if (ec || !fs::exists(status)) return Reach::Missing;
            if (fs::is_symlink(status)) {
                if (++links_ > kMaxLinks) return Reach::Outside;
                const fs::path target = fs::read_symlink(next, ec);
                if (ec || target.empty()) return Reach::Missing;
                std::deque<std::string> more;
                for (const fs::path& c : target.relative_path()) more.push_back(c.string());
                pending.insert(pending.begin(), more.begin(), more.end());
                if (target.is_absolute()) at = target.root_path();
                continue;
            }
            // A file with more to come: the system says "not a directory".
            if (!fs::is_directory(status) && HasMore(pending)) return Reach::Missing;
            at = next;
        }
        return IsInside(PathComponents(at)) ? Reach::Inside : Reach::Outside;
    }

private:
    static bool IsPrefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
        return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    bool IsInside(const std::vector<std::string>& atParts) const { return IsPrefix(rootParts_, atParts); }
    static bool HasMore(const std::deque<std::string>& pending) {
        return std::any_of(pending.begin(), pending.end(), [](const std::string& p) { return !p.empty() && p != "."; });
    }

    fs::path root_;
    std::vector<std::string> rootParts_;
    int links_ = 0;
};

// The entry of folder `dir` (canonical, inside) named `part` under any
// letter case; the exact name first. Empty when there is none.
std::string FindEntry(const fs::path& dir, const std::string& part) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dir / part, ec))) return part;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return {};
    const fs::directory_iterator end;
    for (fs::directory_iterator it(dir, ec); !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (SameIgnoringCase(name, part)) return name;
    }
    return {};
}

bool SameBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> there;
    return ReadWholeFile(path, there) && there == bytes;
}

// "Name.tga" -> "Name-<n>.tga".
std::string NumberedName(const std::string& name, int n) {
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = stem.size() == name.size() ? std::string() : name.substr(dot);
    return stem + "-" + std::to_string(n) + ext;
}

// The name inside the folder, when `texturePath` is there and its relative
// name leads the loader back to the very same file.
bool InsideName(const std::string& texturePath, const std::string& appFolder, std::string& storedName) {
    std::error_code ec;
    const fs::path root = fs::canonical(appFolder.empty() ? fs::path(".") : fs::path(appFolder), ec);
    if (ec) return false;
    const fs::path file = fs::canonical(texturePath, ec);
    if (ec) return false;
    const std::vector<std::string> rootParts = PathComponents(root), fileParts = PathComponents(file);
    if (fileParts.size() <= rootParts.size() || !std::equal(rootParts.begin(), rootParts.end(), fileParts.begin()))
        return false;
    std::string name;
    for (std::size_t i = rootParts.size(); i < fileParts.size(); ++i) {
        if (fileParts[i].find('\\') != std::string::npos) return false;  // would read as two components
        if (!name.empty()) name += '\\';
        name += fileParts[i];
    }
    const std::string resolved = ResolveAppFile(appFolder, name);
    if (resolved.empty() || !fs::equivalent(resolved, file, ec) || ec) return false;
    storedName = name;
    return true;
}

}  // namespace

std::string ResolveAppFile(const std::string& appFolder, const std::string& storedName) {
    const std::string name = Slashes(storedName);
    if (name.empty() || HasControlCharacters(name) || IsAbsoluteName(name)) return {};
    const std::vector<std::string> parts = Components(name);
    if (std::find(parts.begin(), parts.end(), "..") != parts.end()) return {};

    std::string folder = Slashes(appFolder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    fs::path shown = folder.empty() ? fs::path(".") : fs::path(folder);

    std::error_code ec;
    fs::path root = fs::canonical(shown, ec);
    // No folder: nothing in it can be found, and the name is kept as given.
    bool searching = !ec;
    ContainedWalk walk(root);
    fs::path at = root;
    for (const std::string& part : parts) {
        std::string onDisk = part;
        if (searching) {
            onDisk = FindEntry(at, part);
            if (onDisk.empty()) {
                onDisk = part;
                searching = false;
            } else {
                fs::path next = at;
                switch (walk.Walk(next, {onDisk})) {
                    case Reach::Outside:
                        return {};
                    case Reach::Missing:
                        searching = false;
                        break;
                    case Reach::Inside:
                        at = next;
                        break;
                }
            }
        }
        shown /= onDisk;
    }
    std::string out = shown.string();
    if (name.back() == '/') out += '/';
    return out;
}

Result<std::string> AppTextureName(const std::string& texturePath, const std::string& appFolder) {
    std::string storedName;
    if (InsideName(texturePath, appFolder, storedName)) return storedName;

    std::vector<uint8_t> bytes;
    if (Status read = ReadWholeFile(texturePath, bytes); !read) return read;
    const std::string folder = ResolveAppFile(appFolder, "teratextures");
    if (folder.empty()) return Status::FileFailure("the teratextures folder leads outside the application folder");
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (!fs::is_directory(folder, ec)) return Status::FileFailure("the teratextures folder cannot be made", folder);
    const std::string folderName = fs::path(folder).filename().string();
    std::string base = fs::path(texturePath).filename().string();
    // A backslash in a file name would read back as a folder.
    std::replace(base.begin(), base.end(), '\\', '_');

    for (int n = 1; n <= kMaxCopyNumber; ++n) {
        const std::string candidate = n == 1 ? base : NumberedName(base, n);
        const std::string name = folderName + "\\" + candidate;
        const std::string there = ResolveAppFile(appFolder, name);
        if (there.empty()) continue;  // a link that leads out: not ours to touch
        if (fs::exists(fs::symlink_status(there, ec))) {
            if (fs::is_regular_file(there, ec) && SameBytes(there, bytes)) return name;
            continue;
        }
        const std::string copy = (fs::path(folder) / candidate).string();
        if (Status written = WriteFileAtomic(copy, bytes); !written) return written;
        return name;
    }
    return Status::FileFailure("no free name for a copy of " + base, folder);
}

std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string FindAppFolder(const std::string& executableFolder) {
    std::string folder = executableFolder.empty() ? std::string("./") : executableFolder;
    if (folder.back() != '/') folder += '/';
    std::error_code ec;
    const std::string beside = ResolveAppFile(folder, "teratextures");
    if (!beside.empty() && fs::is_directory(beside, ec)) return folder;
    const fs::path shared = (fs::path(folder) / kSharedDataFolder).lexically_normal();
    if (fs::is_directory(shared, ec)) {
        std::string out = shared.string();
        if (out.back() != '/') out += '/';
        return out;
    }
    return folder;
}

bool IsSharedDataFolder(const std::string& appFolder) {
    std::vector<std::string> parts = Components(Slashes(appFolder));
    return parts.size() >= 2 && parts[parts.size() - 2] == "share" && parts.back() == "zyntraquarrex";
}

}  // namespace zq

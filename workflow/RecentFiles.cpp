#include "workflow/RecentFiles.h"

#include <algorithm>

#include "scene/FileSystem.h"
#include "workflow/FileDialogs.h"

namespace zq {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

}  // namespace

std::string RecentFileDisplayName(const std::string& path) { return FileNameWithout(path, ".zytrack"); }

std::string FileNameWithout(const std::string& path, const std::string& extension) {
    const std::string name = FileNamePart(path);
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        // The length test comes first, so a tail shorter than the extension is copied as it is.
        // "Loop.ZyTrack.zytrack" gives "Loop".
        if (i + extension.size() <= name.size() && SameNoCase(name.substr(i, extension.size()), extension)) {
            i += extension.size();
        } else {
            out += name[i++];
        }
    }
    return out;
}

bool RecentFilePathAcceptable(const std::string& path) {
    return path.size() <= kMaxRecentPathBytes && !HasControlCharacters(path);
}

void AddRecentFile(RecentFileList& recents, bool remember, const std::string& path) {
    if (!remember || !RecentFilePathAcceptable(path)) return;
    std::size_t found = recents.size();
    for (std::size_t i = 0; i < recents.size(); ++i) {
        if (SameNoCase(recents[i].Path, path)) {
            found = i;
            break;
        }
    }
    // The shift ends at the slot of the old entry, or at the last slot for a new path. With a
    // match in slot 2, slots 0 and 1 move to 1 and 2, and slots 3 and 4 stay put.
    const std::size_t last = found < recents.size() ? found : recents.size() - 1;
    // Runs downward so that each entry is copied before it is overwritten.
    for (std::size_t k = last; k >= 1; --k) recents[k] = recents[k - 1];
    recents[0] = RecentFile{path, RecentFileDisplayName(path)};
}

void RemoveRecentFile(RecentFileList& recents, std::size_t index) {
    if (index >= recents.size()) return;
    for (std::size_t k = index; k + 1 < recents.size(); ++k) recents[k] = recents[k + 1];
    recents.back() = RecentFile{};
}

void ClearRecentFiles(RecentFileList& recents) {
    for (RecentFile& slot : recents) slot = RecentFile{};
}

}  // namespace zq

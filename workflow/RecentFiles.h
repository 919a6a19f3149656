#pragma once

// The recent-files list: five slots, newest first, each the full path of a
// track and the name the File menu shows for it.

#include <array>
#include <cstddef>
#include <string>

#include "workflow/Editor.h"

namespace zq {

using RecentFileList = std::array<RecentFile, kRecentFileCount>;

// The longest path the list keeps, in bytes (PATH_MAX on Linux).
constexpr std::size_t kMaxRecentPathBytes = 4096;

// False for a path the list never holds: one longer than kMaxRecentPathBytes
// or with a control character (byte 0..31 or 127). Such a path cannot name a
// file the editor opened from its dialogs, and a line break in it would turn
// the rest of the path into lines of the settings file.
bool RecentFilePathAcceptable(const std::string& path);

// The file-name part of the path with every ".zytrack" (any case) removed.
std::string RecentFileDisplayName(const std::string& path);

// The file-name part of `path` with every occurrence of `extension` (lower
// case, ".zytrack") removed whatever its case.
std::string FileNameWithout(const std::string& path, const std::string& extension);

// Puts `path` in slot 0: an entry matching it without regard to case moves
// up (taking the path as written now), otherwise the oldest entry drops out.
// Does nothing when the list is not remembered or the path is not
// acceptable (the file itself still opens; it is just not listed).
void AddRecentFile(RecentFileList& recents, bool remember, const std::string& path);

// Takes slot `index` out; the older entries move up and the last slot empties.
void RemoveRecentFile(RecentFileList& recents, std::size_t index);

// Empties all five slots.
void ClearRecentFiles(RecentFileList& recents);

}  // namespace zq

#pragma once

// The recent-files list: five slots, newest first, each the full path of a
// track and the name the File menu shows for it.

#include <array>
#include <string>

#include "shell/Editor.h"

namespace zq {

using RecentFileList = std::array<RecentFile, kRecentFileCount>;

// The file-name part of the path with every ".zytrack" (any case) removed.
std::string RecentFileDisplayName(const std::string& path);

// Puts `path` in slot 0: an entry matching it without regard to case moves
// up (taking the path as written now), otherwise the oldest entry drops out.
// Does nothing when the list is not remembered.
void AddRecentFile(RecentFileList& recents, bool remember, const std::string& path);

// Empties all five slots.
void ClearRecentFiles(RecentFileList& recents);

}  // namespace zq

#pragma once

// Stored file names keep their Windows form ("teratextures\GrassTerrain.jpg").
// Where one meets the file system it is joined to the application folder,
// with backslashes turned into slashes and each path component matched
// without regard to letter case, so a folder copied from Windows just works.

#include <string>

namespace zq {

// The path of `storedName` under `appFolder`. Components found under another
// letter case take the case on disk; the first one not found at all ends the
// search and the rest is kept as given.
std::string ResolveAppFile(const std::string& appFolder, const std::string& storedName);

}  // namespace zq

#pragma once

// Stored file names keep their Windows form ("teratextures\GrassTerrain.jpg").
// Where one meets the file system it is joined to the application folder,
// with backslashes turned into slashes and each path component matched
// without regard to letter case, so a folder copied from Windows just works.
//
// Names come from track, terrain and preset files anyone may hand out, so a
// name never leads outside the application folder: not by "..", not as an
// absolute path, not through a symbolic link.

#include <string>

#include "scene/Status.h"

namespace zq {

// The path of `storedName` under `appFolder`. Components found under another
// letter case take the case on disk; the first one not found at all ends the
// search and the rest is kept as given.
//
// Empty (the file counts as missing; callers open nothing) when the name is
// empty, holds a ".." component or a control character (a NUL would end the
// name the system opens early), is absolute ("/x", "\x",
// "C:..."), or passes a symbolic link whose target lies outside the folder.
// Those are decided from the names alone: nothing outside the folder is
// looked at.
std::string ResolveAppFile(const std::string& appFolder, const std::string& storedName);

// The stored name under which the loader finds the picture at `texturePath`:
// inside the application folder its relative Windows-form name; outside,
// the picture is first copied into the folder's teratextures folder (made
// when missing) under its own file name, or the first free "Name-2.tga",
// "Name-3.tga"... when a file of other content holds that name, and the name
// is "teratextures\Name.tga". A failure when the picture cannot be read or
// the copy cannot be written; nothing is named then.
Result<std::string> AppTextureName(const std::string& texturePath, const std::string& appFolder);

// The folder of the running program (links resolved), ending with "/";
// empty when the system does not tell.
std::string ExecutableFolder();

// The data folder of an installed copy, relative to its executables' folder.
constexpr const char* kSharedDataFolder = "../share/zyntraquarrex/";

// The application folder of a program in `executableFolder`, ending with
// "/": that folder itself when a teratextures folder (any letter case) is
// beside the program, as in a build or an unpacked copy; otherwise the
// installed layout's kSharedDataFolder when it exists (bin/ZyntraQuarrex with
// share/zyntraquarrex/teratextures); otherwise the program's folder again.
std::string FindAppFolder(const std::string& executableFolder);

// Whether `appFolder` is an installed copy's shared data folder (its last
// two components are share/zyntraquarrex). Such a folder belongs to the
// package, not to whoever runs the program: nothing of the user's is
// written there.
bool IsSharedDataFolder(const std::string& appFolder);

}  // namespace zq

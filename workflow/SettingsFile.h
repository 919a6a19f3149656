#pragma once

// The settings file: every preference under its key, read once at start-up
// and rewritten from scratch when the options are confirmed and at exit.

#include <array>
#include <string>

#include "editing/Sculpt.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"
#include "workflow/Editor.h"
#include "workflow/RecentFiles.h"
#include "workflow/Settings.h"

namespace zq {

// The pieces of the editor the file carries.
struct SettingsParts {
    Settings& settings;
    SculptSettings& sculpt;
    RecentFileList& recents;
};

inline SettingsParts SettingsPartsOf(Editor& editor) {
    return SettingsParts{editor.settings, editor.sculpt, editor.RecentFiles};
}

constexpr const char* kSettingsFileName = "ZyntraQuarrex.ini";
constexpr const char* kSettingsComment = "ZyntraQuarrex v1.32";

// AppFolder from the folder of the executable, always ending with a
// separator; TrackFolder is AppFolder + "tracks".
void SetAppFolders(DocumentState& doc, const std::string& applicationFolder);

// Which settings file is read at start-up and which one is written.
struct SettingsLocation {
    std::string read;
    std::string write;
};

// Whether this process may write AppFolder + "ZyntraQuarrex.ini": its folder
// is writable and the file is missing or writable (checked with the effective
// user, the one the save runs as).
bool AppSettingsWritable(const std::string& appFolder);

// The choice behind SettingsFilePath and SettingsReadPath, given the answer of
// AppSettingsWritable. A writable application folder keeps its own file. An
// installed copy whose folder cannot be written saves in the user's
// configuration folder and reads from there once a file exists there; until
// then it reads the application folder's file, so the settings an installer
// or administrator placed beside the program still count. Without a user
// folder (no HOME) everything stays in the application folder.
SettingsLocation ChooseSettingsLocation(const std::string& appFolder, bool appFileWritable);

// The file the settings are written to: AppFolder + "ZyntraQuarrex.ini" while
// that can be written and AppFolder is not an installed copy's shared data
// folder (see IsSharedDataFolder), otherwise the same file name in the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config, then "ZyntraQuarrex/").
std::string SettingsFilePath(const std::string& appFolder);

// The file the settings are read from at start-up (see ChooseSettingsLocation).
std::string SettingsReadPath(const std::string& appFolder);

// The user's configuration folder for the editor, with a trailing "/";
// empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string UserSettingsFolder();

// Every setting, colour, sculpt choice and recent file to its default.
void ResetSettings(SettingsParts parts);

// Reads the values a settings text holds over the current ones. A value
// outside what its setting can mean (a colour component outside 0..1, a
// choice that does not exist, a real that is not finite) takes the setting's
// default; a recent file whose path could not have been stored by the editor
// (see RecentFilePathAcceptable) leaves its slot empty.
void ApplySettingsText(const std::string& text, SettingsParts parts);

// Defaults, then the file at `path` when it exists.
void LoadSettings(const std::string& path, SettingsParts parts);

// The text SaveSettings writes (without the final CR LF IniSave adds).
std::string SettingsText(const Settings& settings, const SculptSettings& sculpt, const RecentFileList& recents);

// Writes the file atomically, creating its folder when it is missing. A
// failure when it cannot be written; the old file then stays.
Status SaveSettings(const std::string& path, const Settings& settings, const SculptSettings& sculpt,
                    const RecentFileList& recents);

// The message shown when the settings cannot be saved.
std::string SettingsSaveFailedMessage(const std::string& path, const std::string& reason);

}  // namespace zq

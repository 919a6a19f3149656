#pragma once

// The settings file: every preference under its key, read once at start-up
// and rewritten from scratch when the options are confirmed and at exit.

#include <array>
#include <string>

#include "editing/Sculpt.h"
#include "scene/SceneModel.h"
#include "shell/Editor.h"
#include "shell/RecentFiles.h"
#include "shell/Settings.h"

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

// AppFolder + "ZyntraQuarrex.ini" while that can be written; for an installed
// copy whose folder is not writable, the same file name in the user's
// configuration folder ($XDG_CONFIG_HOME or ~/.config, then "ZyntraQuarrex/").
std::string SettingsFilePath(const std::string& appFolder);

// The user's configuration folder for the editor, with a trailing "/";
// empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string UserSettingsFolder();

// Every setting, colour, sculpt choice and recent file to its default.
void ResetSettings(SettingsParts parts);

// Reads the values a settings text holds over the current ones.
void ApplySettingsText(const std::string& text, SettingsParts parts);

// Defaults, then the file at `path` when it exists.
void LoadSettings(const std::string& path, SettingsParts parts);

// The text SaveSettings writes (without the final CR LF IniSave adds).
std::string SettingsText(const Settings& settings, const SculptSettings& sculpt, const RecentFileList& recents);

// Writes the file atomically, creating its folder when it is missing. False,
// with `error` saying why, when it cannot be written; the old file then stays.
bool SaveSettings(const std::string& path, const Settings& settings, const SculptSettings& sculpt,
                  const RecentFileList& recents, std::string* error = nullptr);

// The message shown when the settings cannot be saved.
std::string SettingsSaveFailedMessage(const std::string& path, const std::string& reason);

}  // namespace zq

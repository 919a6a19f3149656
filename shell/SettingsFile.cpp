/*
 * Turns the preferences into settings text and back, and chooses where the settings file lives.
 * Loading first resets everything to the defaults and then applies the text over them. The Rmbr
 * flags work in both directions: a group that is switched off is neither written nor read. Key
 * names in SettingsText and ApplySettingsText must stay the same for a value to survive a save and
 * a load.
 */
#include "shell/SettingsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "scene/mINI.h"

namespace zq {
namespace {

// Accepts either slash as an ending. An empty folder becomes "/", the root, so callers that mean
// the current folder must pass ".".
std::string WithSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    return folder;
}

// Keeps the slash when it is the first character, so "/a.ini" gives "/" and not an empty string.
// "a.ini" gives "." and "/x/a.ini" gives "/x".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A value the file may hold outside its range (written by hand or by a
// broken copy) would select an option that does not exist.
int16_t WholeInRange(const std::string& text, int32_t lowest, int32_t highest, int16_t fallback) {
    // The range is checked before narrowing to 16 bits; otherwise 65537 would turn into 1 and pass
    // as a valid choice. Text without a number reads as 0 and is then checked like any other
    // value.
    const int32_t value = IniWholeNumber(text);
    return (value < lowest || value > highest) ? fallback : static_cast<int16_t>(value);
}

void ReadBoolean(const std::string& text, const char* key, bool& value) {
    // An absent key gives empty text, which does not parse, so the value keeps what it held
    // before.
    IniParseBoolean(IniGetValue(text, key), value);
}

// An absent key reads as 0, not as the default, so a caller that wants to keep a default has to
// test for the key first.
float ReadFloat(const std::string& text, const std::string& key) {
    return static_cast<float>(IniNumber(IniGetValue(text, key)));
}

// Makes each missing folder of `folder` (mode 0700, like the user's other
// configuration folders).
bool MakeFolders(const std::string& folder, std::string* error) {
    // Grows the path one slash at a time: "/home/u" tries "/home" and then "/home/u", skipping the
    // empty part before the first slash.
    std::string partial;
    std::size_t at = 0;
    while (at <= folder.size()) {
        const std::size_t next = folder.find('/', at);
        partial = folder.substr(0, next == std::string::npos ? folder.size() : next);
        // Creating first and accepting EEXIST needs no separate existence test, and it also copes
        // with another process making the folder in the meantime.
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error) *error = "cannot create the folder " + partial + ": " + std::strerror(errno);
            return false;
        }
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return true;
}

// Pairs a key with a pointer to its field, so that reading and writing loop over the same table
// and a new view option needs one entry.
struct ViewKey {
    const char* key;
    bool ViewOptions::*field;
};

// The Views section in its written order; StayAbove comes first and lives
// outside ViewOptions.
constexpr ViewKey kViewKeys[] = {
    {"ViewTerrain", &ViewOptions::ViewTerrain},   {"ViewWater", &ViewOptions::ViewWater},
    {"ViewSkybox", &ViewOptions::ViewSkybox},     {"ViewTextures", &ViewOptions::ViewTextures},
    {"ViewTrack", &ViewOptions::ViewTrack},       {"ViewGuidelines", &ViewOptions::ViewGuidelines},
    {"ViewSupports", &ViewOptions::ViewSupports}, {"ViewTrees", &ViewOptions::ViewTrees},
    {"ClipTerrain", &ViewOptions::ClipTerrain},
};

// The index keeps the keys unique across the whole file, as the reader ignores sections: index 3
// with "CR" gives "3CR".
std::string ColourKey(std::size_t index, const char* component) { return std::to_string(index) + component; }

}  // namespace

// AppFolder ends in a separator so that file names can be appended directly, while TrackFolder
// does not: "/opt/zq" gives "/opt/zq/" and "/opt/zq/tracks".
void SetAppFolders(DocumentState& doc, const std::string& applicationFolder) {
    doc.AppFolder = WithSeparator(applicationFolder);
    doc.TrackFolder = doc.AppFolder + "tracks";
}

std::string UserSettingsFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead. With neither usable the
    // result is empty, which SettingsFilePath handles.
    if (xdg && xdg[0] == '/') return WithSeparator(xdg) + "ZyntraQuarrex/";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return WithSeparator(home) + ".config/ZyntraQuarrex/";
    return {};
}

// Prefers a file beside the application and turns to the user's folder when that place cannot be
// written.
std::string SettingsFilePath(const std::string& appFolder) {
    const std::string inApp = WithSeparator(appFolder.empty() ? "." : appFolder) + kSettingsFileName;
    const bool folderWritable = ::access(FolderOf(inApp).c_str(), W_OK) == 0;
    // A file that does not exist yet passes this test, leaving the decision to the folder's own
    // permission.
    const bool fileWritable = ::access(inApp.c_str(), F_OK) != 0 || ::access(inApp.c_str(), W_OK) == 0;
    if (folderWritable && fileWritable) return inApp;
    const std::string user = UserSettingsFolder();
    // Without a user folder the application path is returned although it failed the test, so the
    // caller still has a path to name if saving fails.
    return user.empty() ? inApp : user + kSettingsFileName;
}

// The parts are passed by value, so their members must refer to the caller's objects for the reset
// to reach them.
void ResetSettings(SettingsParts parts) {
    parts.settings = Settings{};
    parts.sculpt = SculptSettings{};
    ClearRecentFiles(parts.recents);
}

void ApplySettingsText(const std::string& text, SettingsParts parts) {
    Settings& s = parts.settings;
    s.AskImportOverwrite = WholeInRange(IniGetValue(text, "AskImportOverwrite"), 0, 2, AskAlways);
    s.AskLoadNoTerrain = WholeInRange(IniGetValue(text, "AskLoadNoTerrain"), 0, 2, AskAlways);
    s.AskLoadTrackTerrain = WholeInRange(IniGetValue(text, "AskLoadTrackTerrain"), 0, 2, AskAlways);

    // The UseWaterTrans key also guards WaterTrans: text without it leaves both at their defaults.
    // The clamp keeps a value such as 3 from going beyond 1.
    if (IniHasKey(text, "UseWaterTrans")) {
        ReadBoolean(text, "UseWaterTrans", s.view.UseWaterTrans);
        s.view.WaterTrans = std::clamp(ReadFloat(text, "WaterTrans"), 0.0f, 1.0f);
    }
    if (IniHasKey(text, "NoLights")) ReadBoolean(text, "NoLights", s.view.NoLights);

    // Each Rmbr flag has to be read before the test below it, since the file's own value decides
    // whether the group is applied.
    ReadBoolean(text, "RmbrViews", s.RmbrViews);
    if (s.RmbrViews) {
        ReadBoolean(text, "StayAbove", s.StayAbove);
        for (const ViewKey& v : kViewKeys) {
            if (IniHasKey(text, v.key)) ReadBoolean(text, v.key, s.view.*v.field);
        }
    }

    ReadBoolean(text, "RmbrTools", s.RmbrTools);
    if (s.RmbrTools) {
        parts.sculpt.SculptTool =
            WholeInRange(IniGetValue(text, "SculptTool"), SculptSquare, SculptCurve, SculptSquare);
        parts.sculpt.SculptMode =
            WholeInRange(IniGetValue(text, "SculptMode"), SculptRelational, SculptAbsolute, SculptRelational);
        parts.sculpt.SculptSize = WholeInRange(IniGetValue(text, "SculptSize"), 0, kMaxSculptSize, 1);
    }

    for (std::size_t i = 0; i < kUserColorCount; ++i) {
        s.colors[i] = {ReadFloat(text, ColourKey(i, "CR")), ReadFloat(text, ColourKey(i, "CG")),
                       ReadFloat(text, ColourKey(i, "CB"))};
    }
    // Runs after the loop because these colours are derived from the ones just read; only the
    // first kUserColorCount colours are stored in the file.
    DeriveHalfColors(s.colors);

    ReadBoolean(text, "RmbrRecents", s.RmbrRecents);
    if (s.RmbrRecents) {
        for (std::size_t i = 0; i < parts.recents.size(); ++i) {
            const std::string path = IniGetValue(text, std::to_string(i) + "RF");
            // The display name is not in the file and is rebuilt from the path. An empty slot gets
            // an empty name.
            parts.recents[i] = RecentFile{path, path.empty() ? std::string() : RecentFileDisplayName(path)};
        }
    }
}

void LoadSettings(const std::string& path, SettingsParts parts) {
    // Resetting first means that a file that cannot be read leaves plain defaults, and that no
    // earlier values linger in groups the file does not supply.
    ResetSettings(parts);
    std::string text;
    if (!IniLoad(path, text)) return;
    ApplySettingsText(text, parts);
}

std::string SettingsText(const Settings& s, const SculptSettings& sculpt, const RecentFileList& recents) {
    std::string text;
    // With the CR LF that IniStart adds and the one that IniAddSection begins with, this leaves
    // two blank lines before "[General]".
    IniStart(text, std::string(kSettingsComment) + "\r\n");

    IniAddSection(text, "General");
    IniAddValue(text, "AskImportOverwrite", int32_t{s.AskImportOverwrite});
    IniAddValue(text, "AskLoadNoTerrain", int32_t{s.AskLoadNoTerrain});
    IniAddValue(text, "AskLoadTrackTerrain", int32_t{s.AskLoadTrackTerrain});
    IniAddValue(text, "UseWaterTrans", s.view.UseWaterTrans);
    IniAddValue(text, "WaterTrans", static_cast<double>(s.view.WaterTrans));
    IniAddValue(text, "NoLights", s.view.NoLights);
    // The three Rmbr flags are written even when off, outside the groups they control, so that the
    // next load knows to skip those groups.
    IniAddValue(text, "RmbrViews", s.RmbrViews);
    IniAddValue(text, "RmbrTools", s.RmbrTools);
    IniAddValue(text, "RmbrRecents", s.RmbrRecents);

    if (s.RmbrViews) {
        IniAddSection(text, "Views");
        IniAddValue(text, "StayAbove", s.StayAbove);
        for (const ViewKey& v : kViewKeys) IniAddValue(text, v.key, s.view.*v.field);
    }
    if (s.RmbrTools) {
        IniAddSection(text, "Tools");
        IniAddValue(text, "SculptTool", int32_t{sculpt.SculptTool});
        IniAddValue(text, "SculptMode", int32_t{sculpt.SculptMode});
        IniAddValue(text, "SculptSize", int32_t{sculpt.SculptSize});
    }

    IniAddSection(text, "Colors");
    for (std::size_t i = 0; i < kUserColorCount; ++i) {
        IniAddValue(text, ColourKey(i, "CR"), static_cast<double>(s.colors[i].r));
        IniAddValue(text, ColourKey(i, "CG"), static_cast<double>(s.colors[i].g));
        IniAddValue(text, ColourKey(i, "CB"), static_cast<double>(s.colors[i].b));
    }

    if (s.RmbrRecents) {
        IniAddSection(text, "Recents");
        // Empty slots are written too, as in "2RF=", so each path keeps its slot number.
        for (std::size_t i = 0; i < recents.size(); ++i) IniAddValue(text, std::to_string(i) + "RF", recents[i].Path);
    }
    return text;
}

bool SaveSettings(const std::string& path, const Settings& settings, const SculptSettings& sculpt,
                  const RecentFileList& recents, std::string* error) {
    // The user's settings folder may not exist before the first save, so it is made before the
    // file is written.
    if (!MakeFolders(FolderOf(path), error)) return false;
    return IniSave(path, SettingsText(settings, sculpt, recents), error);
}

std::string SettingsSaveFailedMessage(const std::string& path, const std::string& reason) {
    return "Error - The settings could not be saved.\n" + path + "\n" + reason;
}

}  // namespace zq

#include "workflow/SettingsFile.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "editing/FitTerrain.h"
#include "picture/AppPath.h"
#include "scene/FileSystem.h"
#include "scene/mINI.h"

namespace zq {
namespace {

std::string WithSeparator(std::string folder) {
    // An empty folder becomes "/", so callers that mean the current folder have to pass ".".
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    return folder;
}

std::string FolderOf(const std::string& path) {
    // "/a/b.ini" gives "/a" and a bare name gives ".". For "/b.ini" the slash itself is kept, as
    // the result would otherwise be empty.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A value the file may hold outside its range (written by hand or by a
// broken copy) would select an option that does not exist, or size a loop
// or a colour beyond what the drawing code expects.
int32_t WholeInRange(const std::string& text, int32_t lowest, int32_t highest, int32_t fallback) {
    const int32_t value = IniWholeNumber(text);
    // A value outside the range is replaced, not clamped: 5000 for RecoverySeconds gives the
    // default 60, not the limit 3600.
    return (value < lowest || value > highest) ? fallback : value;
}

// A 16-bit setting (a count or one of its enumerators) within lowest..highest.
template <class Choice>
Choice ChoiceInRange(const std::string& text, int32_t lowest, int32_t highest, Choice fallback) {
    // The cast comes after the check, so a large number cannot wrap into a valid 16-bit choice.
    return static_cast<Choice>(WholeInRange(text, lowest, highest, fallback));
}

// The range is checked on the stored 32-bit value; a number beyond what a
// float holds is refused before it is narrowed.
float RealInRange(const std::string& text, float lowest, float highest, float fallback) {
    const double value = IniNumber(text);
    // Written as a negated "<=" so that NaN, for which every comparison is false, also gives the
    // fallback.
    if (!(std::fabs(value) <= static_cast<double>(FLT_MAX))) return fallback;
    const auto stored = static_cast<float>(value);
    return (stored < lowest || stored > highest) ? fallback : stored;
}

// Whether the text starts with a number at all (after spaces and a sign),
// for settings where the 0 a missing number reads as would be a real choice.
bool LeadsWithNumber(const std::string& text) {
    // "-5", "+.5" and "7 s" pass; "off", "-" and an empty text do not.
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return false;
    if (text[i] == '+' || text[i] == '-') ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

void ReadBoolean(const std::string& text, const char* key, bool& value) {
    IniParseBoolean(IniGetValue(text, key), value);
}

float ReadComponent(const std::string& text, const std::string& key, float fallback) {
    return RealInRange(IniGetValue(text, key), 0.0f, 1.0f, fallback);
}

std::string AppSettingsFile(const std::string& appFolder) {
    // The "." is put in here because WithSeparator would turn an empty folder into the root.
    return WithSeparator(appFolder.empty() ? "." : appFolder) + kSettingsFileName;
}

// Makes each missing folder of `folder` (mode 0700, like the user's other
// configuration folders).
Status MakeFolders(const std::string& folder) {
    std::string partial;
    std::size_t at = 0;
    while (at <= folder.size()) {
        const std::size_t next = folder.find('/', at);
        partial = folder.substr(0, next == std::string::npos ? folder.size() : next);
        if (!partial.empty() && !MakePrivateFolder(partial))
            return Status::FileFailure("cannot create the folder " + partial + ": " + std::strerror(errno));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return {};
}

// Pairs a key with the member it sets. Reading and writing both loop over kViewKeys, so one new
// row there covers both directions.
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
    {"ClipTerrain", &ViewOptions::ClipTerrain},   {"ViewClearance", &ViewOptions::ViewClearance},
};

// The overlay colours after the numbered ones, each only when the file has it
// (files from before them keep the defaults).
struct OverlayColourKey {
    // Only the start of the key; the component is appended, as in "TunnelCR", "TunnelCG" and
    // "TunnelCB".
    const char* key;
    EditorColor ViewOptions::*field;
};
constexpr OverlayColourKey kOverlayColours[] = {
    {"Clearance", &ViewOptions::ClearanceColour},
    {"Tunnel", &ViewOptions::TunnelColour},
};

constexpr float kClearanceLimit = kMaxFitClearance;
// The smallest envelope side the settings take: a train narrower or lower
// than 10 cm is a typing mistake.
constexpr float kLeastEnvelope = 0.1f;

// The dialogs' keys, each read only when the file has it (files from before
// them open the dialogs with their defaults) and only within what the
// dialog's control takes.
void ReadWhole(const std::string& text, const char* key, int32_t lowest, int32_t highest, int32_t& value) {
    if (IniHasKey(text, key) && LeadsWithNumber(IniGetValue(text, key)))
        value = WholeInRange(IniGetValue(text, key), lowest, highest, value);
}

void ReadReal(const std::string& text, const char* key, float lowest, float highest, float& value) {
    if (IniHasKey(text, key) && LeadsWithNumber(IniGetValue(text, key)))
        value = RealInRange(IniGetValue(text, key), lowest, highest, value);
}

void ReadFlag(const std::string& text, const char* key, bool& value) {
    if (IniHasKey(text, key)) ReadBoolean(text, key, value);
}

// A seed of 0..4294967295 (the command line's range), or -1 for none.
void ReadSeed(const std::string& text, const char* key, int64_t lowest, int64_t& value) {
    if (!IniHasKey(text, key)) return;
    const std::string v = IniGetValue(text, key);
    if (!LeadsWithNumber(v)) return;
    const double number = IniNumber(v);
    if (number >= static_cast<double>(lowest) && number <= 4294967295.0 && number == std::floor(number))
        value = static_cast<int64_t>(number);
}

void ReadDialogMemory(const std::string& text, DialogMemory& m) {
    int32_t process = static_cast<int32_t>(m.Erode.Process);
    ReadWhole(text, "ErodeProcess", 0, 1, process);
    m.Erode.Process = static_cast<ErosionProcess>(process);
    ReadWhole(text, "ErodeDroplets", 1, kMaxErosionDroplets, m.Erode.Hydraulic.Droplets);
    ReadWhole(text, "ErodeIterations", 1, kMaxErosionIterations, m.Erode.Thermal.Iterations);
    ReadReal(text, "ErodeTalus", 1.0f, 89.0f, m.Erode.Thermal.TalusDegrees);
    int64_t seed = m.Erode.Hydraulic.Seed;
    ReadSeed(text, "ErodeSeed", 0, seed);
    m.Erode.Hydraulic.Seed = static_cast<uint32_t>(std::min<int64_t>(seed, INT32_MAX));  // the dialog's box
    ReadReal(text, "ErodeInertia", 0.0f, 1.0f, m.Erode.Hydraulic.Inertia);
    ReadReal(text, "ErodeCapacity", 0.0f, 100.0f, m.Erode.Hydraulic.Capacity);
    ReadReal(text, "ErodeErosionRate", 0.0f, 1.0f, m.Erode.Hydraulic.ErosionRate);
    ReadReal(text, "ErodeDepositionRate", 0.0f, 1.0f, m.Erode.Hydraulic.DepositionRate);
    ReadReal(text, "ErodeEvaporation", 0.0f, 1.0f, m.Erode.Hydraulic.Evaporation);
    ReadWhole(text, "ErodeRadius", 1, kMaxErosionRadius, m.Erode.Hydraulic.Radius);
    ReadWhole(text, "ErodeLifetime", 1, kMaxDropletLifetime, m.Erode.Hydraulic.Lifetime);
    ReadFlag(text, "ErodeEffectArea", m.Erode.EffectAreaOnly);

    int32_t mode = static_cast<int32_t>(m.Fit.Mode);
    ReadWhole(text, "FitMode", 0, 1, mode);
    m.Fit.Mode = static_cast<FitMode>(mode);
    ReadReal(text, "FitHalfWidth", 0.0f, kMaxFitWidth, m.Fit.HalfWidth);
    ReadReal(text, "FitBankWidth", 0.0f, kMaxFitWidth, m.Fit.BankWidth);
    ReadFlag(text, "FitEffectArea", m.FitEffectArea);

    GeneratorMemory& g = m.Generate;
    ReadWhole(text, "GenMaxHeight", 10, 150, g.MaxHeight);
    ReadFlag(text, "GenSoften", g.Soften);
    ReadFlag(text, "GenCutTrack", g.CutTrack);
    ReadFlag(text, "GenErode", g.Erode);
    ReadFlag(text, "GenWater", g.Water);
    ReadWhole(text, "GenWaterShift", 10, 200, g.WaterShift);
    ReadSeed(text, "GenSeed", -1, g.Seed);
}

void AddDialogMemory(std::string& text, const DialogMemory& m) {
    IniAddValue(text, "ErodeProcess", static_cast<int32_t>(m.Erode.Process));
    IniAddValue(text, "ErodeDroplets", m.Erode.Hydraulic.Droplets);
    IniAddValue(text, "ErodeIterations", m.Erode.Thermal.Iterations);
    IniAddValue(text, "ErodeTalus", static_cast<double>(m.Erode.Thermal.TalusDegrees));
    IniAddValue(text, "ErodeSeed", std::to_string(m.Erode.Hydraulic.Seed));
    IniAddValue(text, "ErodeInertia", static_cast<double>(m.Erode.Hydraulic.Inertia));
    IniAddValue(text, "ErodeCapacity", static_cast<double>(m.Erode.Hydraulic.Capacity));
    IniAddValue(text, "ErodeErosionRate", static_cast<double>(m.Erode.Hydraulic.ErosionRate));
    IniAddValue(text, "ErodeDepositionRate", static_cast<double>(m.Erode.Hydraulic.DepositionRate));
    IniAddValue(text, "ErodeEvaporation", static_cast<double>(m.Erode.Hydraulic.Evaporation));
    IniAddValue(text, "ErodeRadius", m.Erode.Hydraulic.Radius);
    IniAddValue(text, "ErodeLifetime", m.Erode.Hydraulic.Lifetime);
    IniAddValue(text, "ErodeEffectArea", m.Erode.EffectAreaOnly);
    IniAddValue(text, "FitMode", static_cast<int32_t>(m.Fit.Mode));
    IniAddValue(text, "FitHalfWidth", static_cast<double>(m.Fit.HalfWidth));
    IniAddValue(text, "FitBankWidth", static_cast<double>(m.Fit.BankWidth));
    IniAddValue(text, "FitEffectArea", m.FitEffectArea);
    const GeneratorMemory& g = m.Generate;
    IniAddValue(text, "GenMaxHeight", g.MaxHeight);
    IniAddValue(text, "GenSoften", g.Soften);
    IniAddValue(text, "GenCutTrack", g.CutTrack);
    IniAddValue(text, "GenErode", g.Erode);
    IniAddValue(text, "GenWater", g.Water);
    IniAddValue(text, "GenWaterShift", g.WaterShift);
    IniAddValue(text, "GenSeed", std::to_string(g.Seed));
}

// Index 3 with "CG" gives "3CG". The recent paths also start with a number but end in "RF", so the
// two cannot meet.
std::string ColourKey(std::size_t index, const char* component) { return std::to_string(index) + component; }

}  // namespace

void SetAppFolders(DocumentState& doc, const std::string& applicationFolder) {
    doc.AppFolder = WithSeparator(applicationFolder);
    // Relies on AppFolder already ending in a separator: "/opt/zq" gives "/opt/zq/" and
    // "/opt/zq/tracks".
    doc.TrackFolder = doc.AppFolder + "tracks";
}

std::string UserSettingsFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over and HOME is tried next. An empty result means
    // there is no user folder, and ChooseSettingsLocation then stays with the application's file.
    if (xdg && xdg[0] == '/') return WithSeparator(xdg) + "ZyntraQuarrex/";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return WithSeparator(home) + ".config/ZyntraQuarrex/";
    return {};
}

bool AppSettingsWritable(const std::string& appFolder) {
    const std::string inApp = AppSettingsFile(appFolder);
    // A file that does not exist yet needs only a writable folder; an existing one must be
    // writable itself as well.
    return MayWriteTo(FolderOf(inApp)) && (PathMissing(inApp) || MayWriteTo(inApp));
}

SettingsLocation ChooseSettingsLocation(const std::string& appFolder, bool appFileWritable) {
    const std::string inApp = AppSettingsFile(appFolder);
    const std::string userFolder = UserSettingsFolder();
    if (appFileWritable || userFolder.empty()) return {inApp, inApp};
    const std::string inUser = userFolder + kSettingsFileName;
    // Reading and writing can differ on a first start: with no user file yet, the settings come
    // from the application's file but are saved to the user's. Once that file exists it is used
    // for both. If neither exists, the user's path is returned and LoadSettings keeps the
    // defaults.
    const bool readApp = !FileExists(inUser) && FileExists(inApp);
    return {readApp ? inApp : inUser, inUser};
}

// An installed copy's shared data folder is the package's, even for root:
// a file saved there would outlive the package and be everyone's.
namespace {
bool KeepsOwnSettings(const std::string& appFolder) {
    return !IsSharedDataFolder(appFolder) && AppSettingsWritable(appFolder);
}
}  // namespace

std::string SettingsFilePath(const std::string& appFolder) {
    // SettingsReadPath has to decide by the same KeepsOwnSettings test, or a saved file might not
    // be the one read next time.
    return ChooseSettingsLocation(appFolder, KeepsOwnSettings(appFolder)).write;
}

std::string SettingsReadPath(const std::string& appFolder) {
    return ChooseSettingsLocation(appFolder, KeepsOwnSettings(appFolder)).read;
}

void ResetSettings(SettingsParts parts) {
    parts.settings = Settings{};
    parts.sculpt = SculptSettings{};
    ClearRecentFiles(parts.recents);
}

void ApplySettingsText(const std::string& text, SettingsParts parts) {
    const Settings defaults;
    Settings& s = parts.settings;
    s.AskImportOverwrite = ChoiceInRange(IniGetValue(text, "AskImportOverwrite"), AskAlways, AskSecondChoice, AskAlways);
    s.AskLoadNoTerrain = ChoiceInRange(IniGetValue(text, "AskLoadNoTerrain"), AskAlways, AskSecondChoice, AskAlways);
    s.AskLoadTrackTerrain =
        ChoiceInRange(IniGetValue(text, "AskLoadTrackTerrain"), AskAlways, AskSecondChoice, AskAlways);

    if (IniHasKey(text, "UseWaterTrans")) {
        ReadBoolean(text, "UseWaterTrans", s.view.UseWaterTrans);
        // An opacity: the options slider gives 0..1.
        s.view.WaterTrans = RealInRange(IniGetValue(text, "WaterTrans"), 0.0f, 1.0f, defaults.view.WaterTrans);
    }
    if (IniHasKey(text, "NoLights")) ReadBoolean(text, "NoLights", s.view.NoLights);
    if (IniHasKey(text, "RecoverySeconds")) {
        // 0 switches recovery copies off, so a value that is not a number
        // must not read as 0.
        const std::string seconds = IniGetValue(text, "RecoverySeconds");
        s.RecoverySeconds = LeadsWithNumber(seconds)
                                ? WholeInRange(seconds, 0, kMaxRecoverySeconds, kDefaultRecoverySeconds)
                                : kDefaultRecoverySeconds;
    }
    if (IniHasKey(text, "UndoMemoryMB")) {
        const std::string mb = IniGetValue(text, "UndoMemoryMB");
        s.UndoMemoryMB =
            LeadsWithNumber(mb) ? WholeInRange(mb, 0, kMaxUndoMemoryMB, kDefaultUndoMemoryMB) : kDefaultUndoMemoryMB;
    }
    // The train's envelope: the clearance overlay, the profile and Fit
    // Terrain to Track measure by it.
    if (IniHasKey(text, "EnvelopeWidth"))
        s.view.EnvelopeWidth = RealInRange(IniGetValue(text, "EnvelopeWidth"), kLeastEnvelope, kMaxEnvelopeSize,
                                           defaults.view.EnvelopeWidth);
    if (IniHasKey(text, "EnvelopeHeight"))
        s.view.EnvelopeHeight = RealInRange(IniGetValue(text, "EnvelopeHeight"), kLeastEnvelope, kMaxEnvelopeSize,
                                            defaults.view.EnvelopeHeight);

    ReadBoolean(text, "RmbrViews", s.RmbrViews);
    if (s.RmbrViews) {
        ReadBoolean(text, "StayAbove", s.StayAbove);
        for (const ViewKey& v : kViewKeys) {
            if (IniHasKey(text, v.key)) ReadBoolean(text, v.key, s.view.*v.field);
        }
        if (IniHasKey(text, "ClearanceThreshold"))
            s.view.ClearanceThreshold = RealInRange(IniGetValue(text, "ClearanceThreshold"), -kClearanceLimit,
                                                    kClearanceLimit, defaults.view.ClearanceThreshold);
        if (IniHasKey(text, "ExactTerrain")) ReadBoolean(text, "ExactTerrain", s.view.ExactTerrain);
        if (IniHasKey(text, "Pointer")) ReadBoolean(text, "Pointer", s.Pointer);
    }

    ReadBoolean(text, "RmbrTools", s.RmbrTools);
    if (s.RmbrTools) {
        const SculptSettings sculptDefaults;
        parts.sculpt.SculptTool =
            ChoiceInRange(IniGetValue(text, "SculptTool"), SculptSquare, SculptCurve, sculptDefaults.SculptTool);
        parts.sculpt.SculptMode =
            ChoiceInRange(IniGetValue(text, "SculptMode"), SculptRelational, SculptAbsolute, sculptDefaults.SculptMode);
        // Radius 0 is the "Tiny" preset (a single control point), a choice the
        // Sculpt menu offers, so it has to survive a restart.
        parts.sculpt.SculptSize =
            ChoiceInRange(IniGetValue(text, "SculptSize"), 0, kMaxSculptSize, sculptDefaults.SculptSize);
        ReadDialogMemory(text, s.dialogs);
    }

    // A missing key still reads as 0; only what no colour can be is refused.
    for (std::size_t i = 0; i < kUserColorCount; ++i) {
        const EditorColor& fallback = defaults.colors[i];
        s.colors[i] = {ReadComponent(text, ColourKey(i, "CR"), fallback.r),
                       ReadComponent(text, ColourKey(i, "CG"), fallback.g),
                       ReadComponent(text, ColourKey(i, "CB"), fallback.b)};
    }
    DeriveHalfColors(s.colors);
    for (const OverlayColourKey& c : kOverlayColours) {
        const std::string key = c.key;
        EditorColor& colour = s.view.*c.field;
        const EditorColor& fallback = defaults.view.*c.field;
        const auto component = [&](const char* suffix, float fallbackValue) {
            return IniHasKey(text, key + suffix) ? ReadComponent(text, key + suffix, fallbackValue) : fallbackValue;
        };
        colour = {component("CR", fallback.r), component("CG", fallback.g), component("CB", fallback.b)};
    }

    ReadBoolean(text, "RmbrRecents", s.RmbrRecents);
    if (s.RmbrRecents) {
        for (std::size_t i = 0; i < parts.recents.size(); ++i) {
            const std::string path = IniGetValue(text, std::to_string(i) + "RF");
            const bool keep = !path.empty() && RecentFilePathAcceptable(path);
            parts.recents[i] = keep ? RecentFile{path, RecentFileDisplayName(path)} : RecentFile{};
        }
    }
}

void LoadSettings(const std::string& path, SettingsParts parts) {
    // Comes before the load, so that a file that cannot be read leaves plain defaults and nothing
    // from an earlier load.
    ResetSettings(parts);
    std::string text;
    if (!IniLoad(path, text)) return;
    ApplySettingsText(text, parts);
}

std::string SettingsText(const Settings& s, const SculptSettings& sculpt, const RecentFileList& recents) {
    std::string text;
    IniStart(text, std::string(kSettingsComment) + "\r\n");

    IniAddSection(text, "General");
    IniAddValue(text, "AskImportOverwrite", int32_t{s.AskImportOverwrite});
    IniAddValue(text, "AskLoadNoTerrain", int32_t{s.AskLoadNoTerrain});
    IniAddValue(text, "AskLoadTrackTerrain", int32_t{s.AskLoadTrackTerrain});
    IniAddValue(text, "UseWaterTrans", s.view.UseWaterTrans);
    IniAddValue(text, "WaterTrans", static_cast<double>(s.view.WaterTrans));
    IniAddValue(text, "NoLights", s.view.NoLights);
    IniAddValue(text, "RmbrViews", s.RmbrViews);
    IniAddValue(text, "RmbrTools", s.RmbrTools);
    IniAddValue(text, "RmbrRecents", s.RmbrRecents);
    IniAddValue(text, "RecoverySeconds", s.RecoverySeconds);
    IniAddValue(text, "UndoMemoryMB", s.UndoMemoryMB);
    IniAddValue(text, "EnvelopeWidth", static_cast<double>(s.view.EnvelopeWidth));
    IniAddValue(text, "EnvelopeHeight", static_cast<double>(s.view.EnvelopeHeight));

    if (s.RmbrViews) {
        IniAddSection(text, "Views");
        IniAddValue(text, "StayAbove", s.StayAbove);
        for (const ViewKey& v : kViewKeys) IniAddValue(text, v.key, s.view.*v.field);
        IniAddValue(text, "ClearanceThreshold", static_cast<double>(s.view.ClearanceThreshold));
        IniAddValue(text, "ExactTerrain", s.view.ExactTerrain);
        IniAddValue(text, "Pointer", s.Pointer);
    }
    if (s.RmbrTools) {
        IniAddSection(text, "Tools");
        IniAddValue(text, "SculptTool", int32_t{sculpt.SculptTool});
        IniAddValue(text, "SculptMode", int32_t{sculpt.SculptMode});
        IniAddValue(text, "SculptSize", int32_t{sculpt.SculptSize});
        AddDialogMemory(text, s.dialogs);
    }

    IniAddSection(text, "Colors");
    for (std::size_t i = 0; i < kUserColorCount; ++i) {
        IniAddValue(text, ColourKey(i, "CR"), static_cast<double>(s.colors[i].r));
        IniAddValue(text, ColourKey(i, "CG"), static_cast<double>(s.colors[i].g));
        IniAddValue(text, ColourKey(i, "CB"), static_cast<double>(s.colors[i].b));
    }
    for (const OverlayColourKey& c : kOverlayColours) {
        const std::string key = c.key;
        const EditorColor& colour = s.view.*c.field;
        IniAddValue(text, key + "CR", static_cast<double>(colour.r));
        IniAddValue(text, key + "CG", static_cast<double>(colour.g));
        IniAddValue(text, key + "CB", static_cast<double>(colour.b));
    }

    if (s.RmbrRecents) {
        IniAddSection(text, "Recents");
        for (std::size_t i = 0; i < recents.size(); ++i) IniAddValue(text, std::to_string(i) + "RF", recents[i].Path);
    }
    return text;
}

Status SaveSettings(const std::string& path, const Settings& settings, const SculptSettings& sculpt,
                    const RecentFileList& recents) {
    if (Status made = MakeFolders(FolderOf(path)); !made) return std::move(made).About(path);
    return IniSave(path, SettingsText(settings, sculpt, recents));
}

std::string SettingsSaveFailedMessage(const std::string& path, const std::string& reason) {
    return "Error - The settings could not be saved.\n" + path + "\n" + reason;
}

}  // namespace zq

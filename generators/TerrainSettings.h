#pragma once

// Terrain settings: structure, ground/detail textures and water. The dialog
// frmTeraSettings only holds these values in its controls; everything it
// decides is decided here.

#include <array>
#include <cstdint>
#include <string>

#include "document/DocumentChanges.h"
#include "editing/History.h"
#include "platform/platform.h"
#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/World.h"

namespace zq {

// optTeraStruct indices.
enum TerrainStructures : int32_t {
    StructureLow = 0,     // 102 x 102
    StructureNormal = 1,  // 205 x 205
    StructureHigh = 2,    // 409 x 409
    StructureCustom = 3,  // 32..512 per side
};

constexpr int32_t kCustomPointsMin = 32;
constexpr int32_t kCustomPointsMax = kMaxPointsPerSide;

struct LandPreset {
    const char* caption;
    const char* ground;
    const char* detail;  // "" for none
    int32_t groundRepeats;
    int32_t detailRepeats;
};

struct WaterPreset {
    const char* caption;
    const char* water;
    int32_t repeats;
    int32_t reflection;
};

const std::array<LandPreset, 9>& LandPresets();
const std::array<WaterPreset, 9>& WaterPresets();

// What the controls of frmTeraSettings show.
struct TerrainSettingsValues {
    int32_t Structure = StructureNormal;
    std::string CustomPointsX;  // counts last accepted in frmTeraCustom, as text
    std::string CustomPointsZ;
    std::string Ground;
    int32_t GroundRepeats = 1;  // sliders 1..255
    std::string Detail;
    int32_t DetailRepeats = 1;
    bool WaterEnabled = true;
    std::string Water;
    int32_t WaterRepeats = 1;
    int32_t Reflection = 0;  // 0..255
};

// Editor-wide settings state that outlives the dialog.
struct TerrainSettingsShared {
    bool CustomCountsChanged = false;  // set by frmTeraCustom, cleared by ApplyTerrainSettings
    std::string TextureViewPath;       // the name frmViewTexture shows
};

// Land preset i into the ground and detail boxes and sliders ("teratextures\" prefixed).
void ApplyLandPreset(TerrainSettingsValues& values, int32_t index);
// Water preset i into the water box and the repeat and reflection sliders.
void ApplyWaterPreset(TerrainSettingsValues& values, int32_t index);

// The structure option the counts select: 102, 205, 409 squares or Custom.
int32_t StructureForCounts(int32_t pointsX, int32_t pointsZ);

// The dialog's controls after it has filled itself from the terrain (or
// from the presets when there is none). Repeats outside the sliders' range
// are shown clamped into it.
TerrainSettingsValues FillTerrainSettings(const Terrain& terrain, const DocumentState& doc);

// A texture box is valid when it is not empty and not an absolute path: no
// drive letter (":\" as second and third characters), and, since a path
// starting with "/" lies outside the application folder as well, no leading "/".
bool TextureBoxValid(const std::string& text);

// Every occurrence of `appFolder` removed, letter case ignored, "/" and "\"
// counted as the same separator.
std::string StripAppFolder(const std::string& path, const std::string& appFolder);

// A file chosen with "Open" as the box text: the application folder removed
// and a relative name kept in the stored form (backslashes). A path outside
// the folder stays absolute and so shows as invalid.
std::string TextureNameFromChosenPath(const std::string& chosen, const std::string& appFolder);

// The OK button's check. `*View` are the enabled states of the three View
// buttons. Empty when the settings may be applied; otherwise the text of the
// "Invalid Texture" message.
std::string InvalidTextureMessage(const TerrainSettingsValues& values, bool groundView, bool detailView,
                                  bool waterView);

// The same with the View states the boxes' validity gives.
std::string InvalidTextureMessage(const TerrainSettingsValues& values);

// The editor pieces the settings change.
struct TerrainSettingsTarget {
    Terrain& terrain;
    DocumentState& doc;
    UndoHistory& history;
    TerrainMesh& mesh;
    DocumentObserver* observer = nullptr;  // told of the change by the document door
};

// Applies the dialog's values to the terrain through the document door.
// Asks (Yes/No/Cancel) before replacing a present terrain of another
// structure; Cancel returns false and applies nothing. `cleared` tells
// whether a new flat grid was made. A new grid of a document without a track
// is a fresh document (not modified); into a track, or only new textures,
// it is a change of the document.
bool ApplyTerrainSettings(const TerrainSettingsValues& values, TerrainSettingsShared& shared,
                          const TerrainSettingsTarget& target, Platform& platform, bool* cleared = nullptr);

// The OK button: the invalid-texture message (dialog stays open, false), or
// ApplyTerrainSettings.
bool TerrainSettingsOk(const TerrainSettingsValues& values, bool groundView, bool detailView, bool waterView,
                       TerrainSettingsShared& shared, const TerrainSettingsTarget& target, Platform& platform,
                       bool* cleared = nullptr);

// Default textures and repeats where a freshly built terrain has none.
void ApplyDefaultTextures(Terrain& terrain);

// ------------------------------------------------------------ frmTeraCustom

struct CustomCounts {
    int32_t Width = 205;   // hsSize(0)
    int32_t Height = 205;  // hsSize(1)
    bool Same = true;      // chkSame
};

// The custom dialog's sliders when it opens on this terrain.
CustomCounts InitialCustomCounts(const Terrain& terrain);

// A slider moved: with Same, both take slider `index`'s value.
void CustomSliderChanged(CustomCounts& counts, int32_t index);

// 1024 / points rounded to two decimals, shortest form: "5" for 205, "4.49" for 228.
std::string CustomDistanceText(int32_t points);

// OK of the custom dialog: marks a change when the counts differ from the
// terrain's and stores them as text in the settings values.
void AcceptCustomCounts(const CustomCounts& counts, const Terrain& terrain, TerrainSettingsShared& shared,
                        TerrainSettingsValues& values);

}  // namespace zq

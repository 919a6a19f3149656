#include "generators/TerrainSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "generators/TextNumbers.h"
#include "scene/World.h"

namespace zq {
namespace {

constexpr const char* kTextureFolder = "teratextures\\";
constexpr const char* kDefaultGround = "teratextures\\GrassTerrain.jpg";
constexpr const char* kDefaultDetail = "teratextures\\GrassDetail.jpg";
constexpr const char* kDefaultWater = "teratextures\\TropicalWater.jpg";

// An empty name stays empty. With the folder put in front, a preset without a detail texture would
// yield a bare folder name, which TextureBoxValid accepts.
std::string InFolder(const char* name) { return *name ? std::string(kTextureFolder) + name : std::string(); }

// Rounds first, then clamps: with a range of 1 to 255, a stored 0 shows as 1 and 300 as 255.
int32_t ClampSlider(float value, int32_t lo, int32_t hi) { return std::clamp(RoundHalfEven(value), lo, hi); }

// Maps both separators to a backslash and letters to lower case. The cast to unsigned char is
// needed because std::tower-style character functions such as std::tolower are undefined for
// negative char values.
char FoldForMatch(char c) {
    if (c == '/') return '\\';
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// "300 points" gives 300 and an empty text gives 0, which ApplyTerrainSettings replaces with its
// default size.
int32_t CustomCount(const std::string& text) {
    // Held as text in the dialog; what does not read as a number counts as 0.
    return RoundHalfEven(NumericPrefix(text));
}

}  // namespace

// The position in the table is the index ApplyLandPreset takes, and entry 0 is what
// FillTerrainSettings shows without a terrain, so reordering changes both.
const std::array<LandPreset, 9>& LandPresets() {
    static const std::array<LandPreset, 9> presets = {{
        {"Grass", "GrassTerrain.jpg", "GrassDetail.jpg", 10, 160},
        {"Dirt", "DirtTerrain.jpg", "DirtDetail.jpg", 10, 100},
        {"Rock", "RockTerrain.jpg", "RockDetail.jpg", 15, 125},
        {"Sand", "SandTerrain.jpg", "SandDetail.jpg", 15, 80},
        {"Snow", "SnowTerrain.jpg", "", 30, 1},
        {"Mud", "MudTerrain.jpg", "", 100, 1},
        {"SandStone", "SandstoneTerrain.jpg", "", 50, 1},
        {"Lunar", "LunarTerrain.jpg", "", 10, 1},
        {"LavaRock", "LavarockTerrain.jpg", "", 50, 1},
    }};
    return presets;
}

const std::array<WaterPreset, 9>& WaterPresets() {
    static const std::array<WaterPreset, 9> presets = {{
        {"Tropical", "TropicalWater.jpg", 50, 128},
        {"DeepSea", "DeepseaWater.jpg", 50, 200},
        {"Murky", "MurkyWater.jpg", 50, 215},
        {"IceWater", "IceWater.jpg", 30, 255},
        {"Frozen", "FrozenWater.jpg", 30, 200},
        {"Pool", "PoolWater.jpg", 50, 128},
        {"Bubbles", "BubblesWater.jpg", 150, 240},
        {"Slime", "SlimeWater.jpg", 50, 200},
        {"Lava", "LavaWater.jpg", 50, 224},
    }};
    return presets;
}

// An index outside the table leaves the values as they were. Index 4 gives the ground
// "teratextures\SnowTerrain.jpg" with 30 repeats, an empty detail box and 1 detail repeat.
void ApplyLandPreset(TerrainSettingsValues& values, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(LandPresets().size())) return;
    const LandPreset& p = LandPresets()[static_cast<std::size_t>(index)];
    values.Ground = InFolder(p.ground);
    values.Detail = InFolder(p.detail);
    values.GroundRepeats = p.groundRepeats;
    values.DetailRepeats = p.detailRepeats;
}

// Leaves WaterEnabled alone: choosing a preset does not switch the water on.
void ApplyWaterPreset(TerrainSettingsValues& values, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(WaterPresets().size())) return;
    const WaterPreset& p = WaterPresets()[static_cast<std::size_t>(index)];
    values.Water = InFolder(p.water);
    values.WaterRepeats = p.repeats;
    values.Reflection = p.reflection;
}

// Both sides must match a fixed size, so 205 x 409 is Custom just as 300 x 300 is.
int32_t StructureForCounts(int32_t pointsX, int32_t pointsZ) {
    if (pointsX == pointsZ) {
        if (pointsX == 102) return StructureLow;
        if (pointsX == 205) return StructureNormal;
        if (pointsX == 409) return StructureHigh;
    }
    return StructureCustom;
}

// The custom count texts stay empty even when the structure comes out as Custom.
// ApplyTerrainSettings then takes the terrain's own counts, provided CustomCountsChanged is not
// set.
TerrainSettingsValues FillTerrainSettings(const Terrain& terrain, const DocumentState& doc) {
    TerrainSettingsValues v;
    if (doc.TerrainPresent) {
        v.Ground = terrain.GroundTexture;
        v.GroundRepeats = ClampSlider(terrain.GroundRepeats, 1, 255);
        v.Detail = terrain.DetailTexture;
        v.DetailRepeats = ClampSlider(terrain.DetailRepeats, 1, 255);
        v.WaterEnabled = terrain.WaterEnabled;
        v.Water = terrain.WaterTexture;
        v.WaterRepeats = ClampSlider(terrain.WaterRepeats, 1, 255);
        v.Reflection = terrain.Reflection;
        v.Structure = StructureForCounts(terrain.PointsX, terrain.PointsZ);
    } else {
        v.Structure = StructureNormal;
        v.WaterEnabled = true;
        ApplyLandPreset(v, 0);
        ApplyWaterPreset(v, 0);
    }
    return v;
}

bool TextureBoxValid(const std::string& text) {
    if (text.empty()) return false;
    // The length test comes first so that a text of one or two characters is not indexed past its
    // end.
    if (text.size() >= 3 && text[1] == ':' && text[2] == '\\') return false;
    if (text[0] == '/') return false;
    return true;
}

std::string StripAppFolder(const std::string& path, const std::string& appFolder) {
    // An empty folder would match at every position and advance by 0, so the loop below would not
    // end.
    if (appFolder.empty()) return path;
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        // Scans from left to right, skipping a whole match or copying one character. With the
        // folder "c:/app/", the path "C:\App\teratextures\a.jpg" becomes "teratextures\a.jpg".
        bool match = i + appFolder.size() <= path.size();
        for (std::size_t k = 0; match && k < appFolder.size(); ++k)
            match = FoldForMatch(path[i + k]) == FoldForMatch(appFolder[k]);
        if (match) {
            i += appFolder.size();
        } else {
            out += path[i++];
        }
    }
    return out;
}

std::string TextureNameFromChosenPath(const std::string& chosen, const std::string& appFolder) {
    std::string name = StripAppFolder(chosen, appFolder);
    // A leading "/" is kept because TextureBoxValid recognises an outside path by it.
    // "C:/Other/a.jpg" turns into "C:\Other\a.jpg", the form its drive test rejects.
    if (!name.empty() && name[0] != '/') std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

std::string InvalidTextureMessage(const TerrainSettingsValues& values, bool groundView, bool detailView,
                                  bool waterView) {
    if (groundView && detailView && waterView) return {};
    // Each line names the texture file it is about.
    std::string list;
    const auto invalid = [&list](const char* which, const std::string& name) {
        list += std::string("The ") + which + " Texture is Invalid! (" + name + ")\n";
    };
    // Empty boxes are not reported although their View button is off: ApplyTerrainSettings fills
    // in a default for ground and water, and the detail texture may be absent.
    if (!groundView && !values.Ground.empty()) invalid("Ground", values.Ground);
    if (!detailView && !values.Detail.empty()) invalid("Detail", values.Detail);
    if (values.WaterEnabled && !waterView && !values.Water.empty()) invalid("Water", values.Water);
    // Reached when the disabled View buttons belong only to empty boxes or to water that is
    // switched off.
    if (list.empty()) return {};
    return "Textures must be in the TeraTextures folder or a sub-folder of it.\n\n" + list;
}

std::string InvalidTextureMessage(const TerrainSettingsValues& values) {
    // With water off its controls, View included, are disabled.
    return InvalidTextureMessage(values, TextureBoxValid(values.Ground), TextureBoxValid(values.Detail),
                                 values.WaterEnabled && TextureBoxValid(values.Water));
}

bool ApplyTerrainSettings(const TerrainSettingsValues& values, TerrainSettingsShared& shared,
                          const TerrainSettingsTarget& target, Platform& platform, bool* cleared) {
    Terrain& terrain = target.terrain;
    DocumentState& doc = target.doc;
    if (cleared) *cleared = false;

    int32_t cx = 205, cz = 205;
    switch (values.Structure) {
        case StructureLow:
            cx = cz = 102;
            break;
        case StructureHigh:
            cx = cz = 409;
            break;
        case StructureCustom:
            if (shared.CustomCountsChanged) {
                cx = CustomCount(values.CustomPointsX);
                cz = CustomCount(values.CustomPointsZ);
            } else {
                cx = terrain.PointsX;
                cz = terrain.PointsZ;
            }
            if (cx < 1 || cz < 1) cx = cz = 205;
            break;
        default:
            break;
    }

    bool clear = true;
    if (doc.TerrainPresent) {
        clear = false;
        if (cx != terrain.PointsX || cz != terrain.PointsZ || shared.CustomCountsChanged) {
            const MessageResult answer = platform.ShowMessage(
                "Terrain structure specified is different than terrain in editor.\n"
                "Clear the current terrain in the editor?",
                "Warning!", MessageIcon::Question, MessageButtons::YesNoCancel);
            if (answer == MessageResult::Cancel) return false;
            clear = answer == MessageResult::Yes;
        }
    }
    shared.CustomCountsChanged = false;

    auto applyTextures = [&values](Terrain& t) {
        t.GroundTexture = values.Ground;
        t.GroundRepeats = static_cast<float>(values.GroundRepeats);
        t.DetailTexture = values.Detail;
        t.DetailRepeats = static_cast<float>(values.DetailRepeats);
        t.WaterEnabled = values.WaterEnabled;
        if (!values.WaterEnabled) {
            t.WaterTexture.clear();
            t.WaterRepeats = 1.0f;
            t.Reflection = 0;
        } else {
            t.WaterTexture = values.Water;
            t.WaterRepeats = static_cast<float>(values.WaterRepeats);
            t.Reflection = static_cast<uint8_t>(std::clamp(values.Reflection, 0, 255));
        }
        if (t.GroundTexture.empty()) t.GroundTexture = kDefaultGround;
        if (t.WaterTexture.empty()) t.WaterTexture = kDefaultWater;
    };
    const DocumentDoor door{terrain, target.mesh, doc, target.history, target.observer};
    if (!clear) {
        ChangeTerrainTextures(door, applyTextures, true, "Terrain Settings");
        return true;
    }
    // A new structure always starts flat: heights are never resampled.
    ReplaceTerrain(
        door,
        [&](Terrain& t) {
            t.PointsX = cx;
            t.PointsZ = cz;
            t.SpacingX = static_cast<float>(kTerrainSize) / static_cast<float>(cx);
            t.SpacingZ = static_cast<float>(kTerrainSize) / static_cast<float>(cz);
            applyTextures(t);
            t.Heights.Allocate(cx, cz);
            const float level = t.WaterEnabled ? 1.0f : 0.0f;
            for (int32_t z = 0; z < cz; ++z) {
                float* row = t.Heights.Row(static_cast<std::size_t>(z));
                std::fill(row, row + cx, level);
            }
            return true;
        },
        // A grid made for nothing yet (start-up, after New without a track)
        // is a fresh document; over a terrain or into a track it is a step.
        doc.TrackLoaded || doc.TerrainPresent ? ReplaceKind::Edit : ReplaceKind::FreshDocument, "Terrain Settings");
    if (cleared) *cleared = true;
    return true;
}

bool TerrainSettingsOk(const TerrainSettingsValues& values, bool groundView, bool detailView, bool waterView,
                       TerrainSettingsShared& shared, const TerrainSettingsTarget& target, Platform& platform,
                       bool* cleared) {
    // Set here as well because an invalid texture returns before ApplyTerrainSettings can do it.
    if (cleared) *cleared = false;
    const std::string message = InvalidTextureMessage(values, groundView, detailView, waterView);
    if (!message.empty()) {
        platform.ShowMessage(message, "Invalid Texture", MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    return ApplyTerrainSettings(values, shared, target, platform, cleared);
}

void ApplyDefaultTextures(Terrain& terrain) {
    // A missing ground texture brings the whole ground and detail set, replacing a detail name
    // already there. With a ground texture present, an empty detail name stays empty.
    if (terrain.GroundTexture.empty()) {
        terrain.GroundTexture = kDefaultGround;
        terrain.GroundRepeats = 10.0f;
        terrain.DetailTexture = kDefaultDetail;
        terrain.DetailRepeats = 150.0f;
    }
    if (terrain.WaterTexture.empty()) {
        terrain.WaterTexture = kDefaultWater;
        terrain.WaterRepeats = 50.0f;
        terrain.Reflection = 128;
    }
    // Also repairs repeats below 1 on a terrain that has its own textures.
    if (terrain.GroundRepeats < 1.0f) terrain.GroundRepeats = 10.0f;
    if (terrain.DetailRepeats < 1.0f) terrain.DetailRepeats = 150.0f;
    if (terrain.WaterRepeats < 1.0f) terrain.WaterRepeats = 50.0f;
}

// ------------------------------------------------------------ frmTeraCustom

CustomCounts InitialCustomCounts(const Terrain& terrain) {
    CustomCounts c;
    if (terrain.PointsX < 1 && terrain.PointsZ < 1) return c;
    c.Width = std::clamp(terrain.PointsX, kCustomPointsMin, kCustomPointsMax);
    c.Height = std::clamp(terrain.PointsZ, kCustomPointsMin, kCustomPointsMax);
    // Compares the counts before clamping: 10 x 20 shows as 32 x 32 with Same off.
    if (terrain.PointsX != terrain.PointsZ) c.Same = false;
    CustomSliderChanged(c, 0);
    return c;
}

void CustomSliderChanged(CustomCounts& counts, int32_t index) {
    if (!counts.Same) return;
    // Index 1 makes the height lead; any other index makes the width lead.
    const int32_t v = index == 1 ? counts.Height : counts.Width;
    counts.Width = counts.Height = v;
}

std::string CustomDistanceText(int32_t points) {
    // Keeps the division below away from zero and negative counts.
    if (points < 1) return "0";
    const double d = kTerrainSize / points;
    return ShortestNumber(RoundHalfEven(d * 100.0) / 100.0);
}

void AcceptCustomCounts(const CustomCounts& counts, const Terrain& terrain, TerrainSettingsShared& shared,
                        TerrainSettingsValues& values) {
    // Only raises the flag. Accepting counts equal to the terrain's does not lower one raised
    // earlier; ApplyTerrainSettings does that.
    if (counts.Width != terrain.PointsX || counts.Height != terrain.PointsZ) shared.CustomCountsChanged = true;
    values.CustomPointsX = std::to_string(counts.Width);
    values.CustomPointsZ = std::to_string(counts.Height);
}

}  // namespace zq

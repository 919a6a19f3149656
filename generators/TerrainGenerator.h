#pragma once

// The terrain generator: a random landscape built on a private 257 x 257 map
// by recursive midpoint displacement, softened, cut for the track and
// shifted against the water level. The editor's terrain is only touched by
// ApplyGeneratedTerrain.

#include <cstdint>
#include <vector>

#include "document/DocumentChanges.h"
#include "editing/History.h"
#include "generators/RandomSource.h"
#include "generators/RgbImage.h"
#include "geometry/TrackTrace.h"
#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"

namespace zq {

constexpr int32_t kGeneratorMapSize = 256;

// The generator dialog's state; lives as long as the dialog.
struct GeneratorState {
    // Map units, x = 0..MapWidth fastest, y = 0..MapHeight; 0 means "not yet
    // computed" while a map is generated. Empty before the first Generate.
    std::vector<float> GeneratorMap;
    int32_t MapWidth = kGeneratorMapSize;
    int32_t MapHeight = kGeneratorMapSize;
    bool Generated = false;
    int32_t WaterShift = 100;
    int32_t ShiftAtGenerate = 100;
    int32_t MaxLandShift = 150;
    float Roughness = 0.0f;
    int32_t Depth = 0;

    bool HasMap() const {
        return !GeneratorMap.empty() &&
               GeneratorMap.size() == static_cast<std::size_t>(MapWidth + 1) * static_cast<std::size_t>(MapHeight + 1);
    }
    float& Map(int32_t x, int32_t y) {
        return GeneratorMap[static_cast<std::size_t>(y) * static_cast<std::size_t>(MapWidth + 1) +
                            static_cast<std::size_t>(x)];
    }
    float Map(int32_t x, int32_t y) const {
        return GeneratorMap[static_cast<std::size_t>(y) * static_cast<std::size_t>(MapWidth + 1) +
                            static_cast<std::size_t>(x)];
    }
};

// Re-creates the map for x = 0..w, y = 0..h (all 0), seeds `random` with
// `seed`, sets the four corners and subdivides. Nothing happens when w, h or
// r is below 1; r is capped at 255.
void GenerateMap(GeneratorState& state, RandomSource& random, uint32_t seed, int16_t w, int16_t h, int16_t r);

void SubdivideMap(GeneratorState& state, RandomSource& random, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Stores and returns the displaced midpoint of (xa, ya)-(xb, yb) at (xm, ym):
// the raised mean plus up to Roughness / Depth (integer division), kept in 1..250.
float DisplaceMidpoint(GeneratorState& state, RandomSource& random, int16_t xa, int16_t ya, int16_t xm, int16_t ym,
                       int16_t xb, int16_t yb);

// One in-place 3 x 3 pass (centre weight 2); outside neighbours read WaterShift.
void SoftenMap(GeneratorState& state);

float NeighbourHeight(const GeneratorState& state, int32_t x, int32_t y);

// Map value at (x, y) clamped onto the map, minus the live water-shift value.
float GetShiftedHeight(const GeneratorState& state, int32_t x, int32_t y, int32_t liveWaterShift);
void SetShiftedHeight(GeneratorState& state, int32_t x, int32_t y, float value, int32_t liveWaterShift);

// Keeps the ground at least 4 units below every trace point (3 x 3 map cells
// around each, then HoldTrackCorridor). Does nothing without a loaded track or
// a map.
void CutTrackPath(GeneratorState& state, const TrackTrace& trace, bool trackLoaded, int32_t liveWaterShift);

// Lowers the four map points that become the corners of the terrain cell
// under each trace point (the terrain OK makes: 256 x 256 points, centred) to
// at most 4 units below it, against the live water shift: the ground read
// under every trace point over the terrain is then at least 4 m below it,
// with water or without, unless the height floor stops it.
void HoldTrackCorridor(GeneratorState& state, const TrackTrace& trace, int32_t liveWaterShift);

// What the Generate button does with the dialog's controls.
struct GenerateRequest {
    uint32_t seed = 0;
    int32_t waterSlider = 100;    // hsWater, 10..200
    int32_t maxLandSlider = 150;  // hsMaxHeight, 10..150
    bool soften = true;           // chkSoften
    bool cutTrack = true;         // chkCutTrack (counts even while disabled)
    bool erode = false;           // chkErode: hydraulic erosion at its default strength, then cut again
};

// The Generate sequence: generate, then cut, soften twice and cut again as
// the boxes say, then erode and cut once more when asked. Sets Generated.
void RunGenerate(GeneratorState& state, RandomSource& random, const GenerateRequest& request, const TrackTrace& trace,
                 bool trackLoaded);

// Hydraulic erosion of the whole map at the default strength, seeded.
void ErodeMap(GeneratorState& state, uint32_t seed);

// The 256 x 256 preview (the map's last row and column are not shown).
// Leaves `out` untouched until the first Generate.
void DrawPreview(const GeneratorState& state, bool waterChecked, RgbImage& out);

// The editor height a map value becomes on OK.
float GeneratedHeight(float mapValue, bool waterChecked, int32_t waterShift, int32_t shiftAtGenerate);

// OK: replaces the editor's terrain through the document door with the map
// (256 x 256, spacing 4.0), default textures where it has none, empty
// history, rebuilt mesh, TerrainPresent; the door's observer then loads the
// textures, draws, refreshes the interface and resets the camera. False
// (nothing changed) without a map.
bool ApplyGeneratedTerrain(GeneratorState& state, bool waterChecked, int32_t waterSlider, int32_t maxLandSlider,
                           const DocumentDoor& door);
// The map as the terrain's grid, counts, spacings and default textures.
void FillGeneratedTerrain(const GeneratorState& state, bool waterChecked, Terrain& terrain);
// The same for a caller with no window to tell.
bool ApplyGeneratedTerrain(GeneratorState& state, bool waterChecked, int32_t waterSlider, int32_t maxLandSlider,
                           Terrain& terrain, DocumentState& doc, UndoHistory& history, TerrainMesh& mesh);

}  // namespace zq

#pragma once

// The brushes beside the sculpt step: each changes the heights of the effect
// area around a point (or of a strip between two points) by its own rule,
// shaped by the sculpt tool's falloff (Square, Pyramid, Curve) and scaled by
// a strength. A point whose height is not a finite number is never changed
// and never lends its height to a neighbour. Each step writes the grid and
// the mesh's vertices together and refreshes the face normals around what it
// changed, and says which control points it may have changed, so the caller
// can keep them for undo before and redraw only them after.

#include <cstdint>
#include <string_view>
#include <vector>

#include "editing/Sculpt.h"
#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"

namespace zq {

enum class BrushKind : int16_t {
    RaiseLower = 0,  // the sculpt step itself
    Smooth,
    Flatten,
    SetHeight,
    Slope,
    Path,
    Noise,
    Terrace,
    Stamp,
    Clone,
};
constexpr int32_t kBrushCount = 10;

// The brush's name as menus and history steps show it ("Set Height").
std::string_view BrushName(BrushKind kind);

constexpr int32_t kMinSmoothRadius = 1;
constexpr int32_t kMaxSmoothRadius = 3;

// A height grid laid over the effect area as the stamp's shape; its values
// are taken relative to its own lowest and highest (0 and 1), so a picture
// and a height-data file of the same shape stamp alike. Row-major, Cols
// fastest; values that are not finite count as 0.
struct StampGrid {
    int32_t Cols = 0;
    int32_t Rows = 0;
    std::vector<float> Values;
    bool Normalised = false;  // Values already 0..1 (NormaliseStamp): no step scans them again
};

// Takes the values relative to their lowest and highest once (0..1; a flat
// grid all 1, values that are not finite 0), so each step reads them as they are.
void NormaliseStamp(StampGrid& stamp);

// What each brush needs beside the sculpt settings (size and falloff).
struct BrushSettings {
    BrushKind Kind = BrushKind::RaiseLower;
    int32_t StrengthPercent = 100;   // 1..100: the share of the full effect per step
    int32_t SmoothRadius = 1;        // neighbours within this many points (1..3)
    float TargetHeight = 0.0f;       // Set Height
    float NoiseAmplitude = 2.0f;     // metres, the largest change of one step
    float NoiseFeatureSize = 16.0f;  // metres, the size of the largest bumps
    uint32_t NoiseSeed = 1;
    float TerraceStep = 2.0f;       // metres between steps
    float TerraceSharpness = 1.0f;  // 0 leaves the ground, 1 flat steps
    float StampHeight = 5.0f;       // metres at the stamp's highest value (negative digs)
    float StampAngle = 0.0f;        // degrees, turning the stamp about the centre
    float CloneOffsetX = 0.0f;      // metres from a point to the one it copies
    float CloneOffsetZ = 0.0f;
};

// A strip from From to To (world x and z), Width metres wide, graded from
// FromHeight to ToHeight.
struct Strip {
    Vector3D From;
    Vector3D To;
    double FromHeight = 0.0;
    double ToHeight = 0.0;
    double Width = 1.0;
};

// The share of the full effect at `distance` metres from the centre line of
// a strip of half width `half` metres: 1 within half; beyond it Square 0,
// Pyramid falling linearly and Curve along half a cosine to 0 over a fade of
// half / 2 (at least `spacing`, one control point), so a strip's sides blend
// into the ground beside it.
double StripWeight(int16_t tool, double distance, double half, double spacing);

// One step of the brush at `cursor` (world x and z). RaiseLower is
// SculptAtCursor(delta) at full strength, and at a smaller one moves each
// point that share of the way; Flatten pulls toward `flattenHeight` (the
// height under the cursor when the stroke began); Path keeps no line of its
// own here (see StripStep). `stamp` is used by Stamp (no stamp: nothing).
// Returns the window of control points it may have changed.
EffectWindow BrushStep(Terrain& terrain, TerrainMesh& mesh, const SculptSettings& sculpt, const BrushSettings& brush,
                       const Vector3D& cursor, float delta, float flattenHeight, const StampGrid* stamp = nullptr);

// A strip from strip.From to strip.To graded linearly from FromHeight to
// ToHeight along it, level across it, round at its ends, blended at its
// sides by the tool's falloff and moved the strength's share of the way
// (Slope; Path with both heights the same). Returns the window it may have
// changed (empty when the strip misses the grid).
EffectWindow StripStep(Terrain& terrain, TerrainMesh& mesh, int16_t tool, int32_t strengthPercent, const Strip& strip);

// The window StripStep may change for `strip`, to be kept before it runs.
EffectWindow StripWindow(const Terrain& terrain, int16_t tool, const Strip& strip);

// The window BrushStep may change at `cursor`.
EffectWindow BrushWindow(const Terrain& terrain, const SculptSettings& sculpt, const Vector3D& cursor);

// Terraces over a whole window (the terrace operation without an area).
void TerraceWindow(Terrain& terrain, TerrainMesh& mesh, const EffectWindow& w, float step, float sharpness,
                   int32_t strengthPercent);

// The seeded fractal noise the Noise brush adds, in -1..1, at world (x, z)
// for a feature size in metres. The same seed gives the same values on
// every machine (integer hashing, no random-number library).
double BrushNoise(double x, double z, double featureSize, uint32_t seed);

// The height of the drawn ground at world (x, z): the one of the control
// point nearest, or NaN off the grid.
float HeightAtWorld(const Terrain& terrain, float x, float z);

}  // namespace zq

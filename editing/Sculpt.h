#pragma once

// The hand tool: sculpt settings and the sculpt step that raises or lowers the
// effect area around the terrain cursor.

#include <cstdint>

#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"
#include "scene/World.h"

namespace zq {

// Sculpting stops at the height limits of scene/World.h: the ceiling, and the
// floor with or without water; the whole-terrain tools and the filter keep to
// the ceiling and the floor with water whatever the terrain.

enum SculptModes : int16_t { SculptRelational = 0, SculptAbsolute = 1 };
enum SculptTools : int16_t { SculptSquare = 0, SculptPyramid = 1, SculptCurve = 2 };

constexpr int16_t kMaxSculptSize = 20;
constexpr int32_t kCustomSizeIndex = 6;  // the "Custom" entry of the size presets

// Persisted under the keys of the same names.
struct SculptSettings {
    int16_t SculptSize = 1;  // effect-area radius in control points, 0..20
    SculptModes SculptMode = SculptRelational;
    SculptTools SculptTool = SculptSquare;
};

// The floor a sculpt step stops at.
inline float SculptFloor(const Terrain& terrain) { return terrain.WaterEnabled ? kHeightFloorWater : kHeightFloorDry; }

// The share of the Square tool's change a tool makes at offset (dx, dz)
// control points from the effect area's centre, for sculpt size `size`:
// Square 1 everywhere; Pyramid 1 - max(|dx|, |dz|) / (size + 1); Curve
// (1 + cos(pi r / (size + 1))) / 2 with r = sqrt(dx^2 + dz^2), 0 beyond size + 1.
// 0 for a tool outside 0..2.
double SculptWeight(int16_t tool, int32_t dx, int32_t dz, int32_t size);

// SculptWeight(tool, dx, dz, size) for every offset within `size`, row by
// row ((dz + size) * (2 size + 1) + dx + size), worked out once per tool and
// size (per thread) so a step pays no cosine per point; null for a tool
// outside 0..2 or a size outside 0..kMaxSculptSize.
const double* SculptWeightTable(int16_t tool, int32_t size);

// One step of height change `delta` (positive raises) around the cursor's
// control point (only cursor x and z are used). The Pyramid and Curve tools
// make SculptWeight's share of the change the Square tool would make at
// each point (Absolute: h + (target - h) * w). Writes each new height into
// the vertex Y and then the height grid, then refreshes the face normals
// around the window. Takes no undo level and does not touch TerrainModified:
// the caller took the level when the button went down.
void SculptAtCursor(Terrain& terrain, TerrainMesh& mesh, const SculptSettings& settings, const Vector3D& cursor,
                    float delta);

// The same step on the terrain alone (the document door brings the mesh in
// step where the step wrote); returns the effect area it worked on.
EffectWindow SculptAtCursor(Terrain& terrain, const SculptSettings& settings, const Vector3D& cursor, float delta);

// The size-preset index shown for a radius (the menu and option buttons): the
// preset of the same radius below 6, "Custom" (6) otherwise.
inline int32_t SculptSizeIndex(int16_t sculptSize) {
    return sculptSize < kCustomSizeIndex ? sculptSize : kCustomSizeIndex;
}

// The radius chosen by clicking size preset `index`; 6 and above take the
// slider's value.
inline int16_t SculptSizeForIndex(int32_t index, int16_t sliderValue) {
    return index >= kCustomSizeIndex ? sliderValue : static_cast<int16_t>(index);
}

}  // namespace zq

#pragma once

// Small terrains for the editing tests. Spacing 1 puts control point (col, row)
// at world (col - 512, row - 512), so a cursor can be aimed at any point
// exactly, whatever the grid's size.

#include <cstdint>
#include <vector>

#include "TerrainBuilder.h"
#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"

namespace zq::test {

inline Terrain MakeTerrain(int32_t cols, int32_t rows, float fill = 0.0f, bool water = false) {
    Terrain t = BuildTerrain(cols, rows, 1.0f, 1.0f, fill);
    t.GroundRepeats = 1.0f;
    t.WaterRepeats = 1.0f;
    t.WaterEnabled = water;
    return t;
}

// Heights of rows given top (row 0) first.
inline Terrain TerrainFromRows(const std::vector<std::vector<float>>& rows, bool water = false) {
    Terrain t = MakeTerrain(static_cast<int32_t>(rows.front().size()), static_cast<int32_t>(rows.size()), 0.0f, water);
    for (std::size_t z = 0; z < rows.size(); ++z)
        for (std::size_t x = 0; x < rows[z].size(); ++x) t.Heights(z, x) = rows[z][x];
    return t;
}

// A terrain whose points differ and that no smoothing leaves alone:
// 0.25 * (col * col + 100 * row) + 1.
inline Terrain NumberedTerrain(int32_t cols, int32_t rows) {
    Terrain t = MakeTerrain(cols, rows);
    SetHeights(t, [](int32_t x, int32_t z) { return 0.25f * static_cast<float>(x * x + 100 * z) + 1.0f; });
    return t;
}

// Marks the spare column and row so a test can see that nothing wrote there.
constexpr float kSpare = 777.0f;
inline void MarkSpare(Terrain& t) {
    for (int32_t z = 0; z <= t.PointsZ; ++z) t.Heights(z, t.PointsX) = kSpare;
    for (int32_t x = 0; x <= t.PointsX; ++x) t.Heights(t.PointsZ, x) = kSpare;
}
inline bool SpareIntact(const Terrain& t) {
    for (int32_t z = 0; z <= t.PointsZ; ++z)
        if (t.Heights(z, t.PointsX) != kSpare) return false;
    for (int32_t x = 0; x <= t.PointsX; ++x)
        if (t.Heights(t.PointsZ, x) != kSpare) return false;
    return true;
}

inline Vector3D CursorAt(int32_t col, int32_t row) {
    return {static_cast<float>(col) - 512.0f, 0.0f, static_cast<float>(row) - 512.0f};
}

inline DocumentState WithTerrain() {
    DocumentState doc;
    doc.TerrainPresent = true;
    return doc;
}

// Count of editable points whose height differs between a and b.
inline int CountChanged(const Terrain& a, const Terrain& b) {
    int n = 0;
    for (int32_t z = 0; z < a.PointsZ; ++z)
        for (int32_t x = 0; x < a.PointsX; ++x) n += a.Heights(z, x) != b.Heights(z, x);
    return n;
}

}  // namespace zq::test

#pragma once

// The one builder of small terrains for the tests: cols x rows points at the
// given spacing, every height `fill`, the spare column and row at 0. Every
// other field keeps the Terrain's default, so a test sets only what it is
// about.

#include <cstddef>
#include <cstdint>

#include "scene/SceneModel.h"

namespace zq::test {

inline Terrain BuildTerrain(int32_t cols, int32_t rows, float spacingX, float spacingZ, float fill = 0.0f) {
    Terrain t;
    t.PointsX = cols;
    t.PointsZ = rows;
    t.SpacingX = spacingX;
    t.SpacingZ = spacingZ;
    t.Heights.Allocate(cols, rows);
    for (int32_t z = 0; z < rows; ++z)
        for (int32_t x = 0; x < cols; ++x) t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = fill;
    return t;
}

// The spacing the terrain settings give a grid of `points` (1024 / points):
// the grid spans the whole terrain.
inline float SpanningSpacing(int32_t points) { return 1024.0f / static_cast<float>(points); }

inline Terrain SpanningTerrain(int32_t cols, int32_t rows, float fill = 0.0f) {
    return BuildTerrain(cols, rows, SpanningSpacing(cols), SpanningSpacing(rows), fill);
}

// Sets every editable point (col, row) to height(col, row).
template <class Height>
void SetHeights(Terrain& t, Height height) {
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x)
            t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = static_cast<float>(height(x, z));
}

}  // namespace zq::test

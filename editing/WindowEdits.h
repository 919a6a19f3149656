#pragma once

// Pieces the sculpt step and the effect-area tools share: the highest and
// lowest height in a window, and a height written to the grid and the mesh
// together.

#include <cstddef>
#include <cstdint>

#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"

namespace zq {

struct WindowExtremes {
    double highest = -999.0;
    double lowest = 999.0;
};

inline WindowExtremes ScanWindowExtremes(const Terrain& terrain, const EffectWindow& w) {
    WindowExtremes e;
    for (int32_t z = w.Top; z <= w.Bottom; ++z) {
        const float* row = terrain.Heights.Row(static_cast<std::size_t>(z));
        for (int32_t x = w.Left; x <= w.Right; ++x) {
            if (row[x] > e.highest) e.highest = row[x];
            if (row[x] < e.lowest) e.lowest = row[x];
        }
    }
    return e;
}

// The height, rounded to a single, into the grid and the vertex's Y.
inline void StoreHeight(Terrain& terrain, TerrainMesh& mesh, int32_t x, int32_t z, double height) {
    const float h = static_cast<float>(height);
    SetVertexHeight(mesh, x, z, h);
    terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = h;
}

}  // namespace zq

#pragma once

// The terrain and water passes' fast path: every cell's two triangles laid
// out once as client vertex arrays (unshared vertices, so each triangle keeps
// its own flat normal), kept in step with the cached mesh by patching only the
// rows that changed, plus the view test that skips cells wholly outside the
// view. No GL here; the passes hand these arrays to GL.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesh/TerrainMesh.h"

namespace zq {

constexpr std::size_t kVerticesPerCell = 6;
constexpr std::size_t kGroundFloats = 8;  // s t | nx ny nz | x y z  (GL_T2F_N3F_V3F)
constexpr std::size_t kWaterFloats = 5;   // s t | x y z (GL_T2F_V3F), y = 0

struct TerrainArrays {
    TerrainMesh Copy;             // the mesh the arrays were last built from
    std::vector<float> Ground;    // cells by row z (0..R-2), then column x (1..C-1)
    std::vector<float> Water;
    // Set while one frame draws, so terrain and water compare the mesh once.
    bool SyncedThisFrame = false;

    int32_t CellsPerRow() const { return Copy.PointsX > 1 ? Copy.PointsX - 1 : 0; }
    int32_t CellRows() const { return Copy.PointsZ > 1 ? Copy.PointsZ - 1 : 0; }
    // Index of the first of the six vertices of cell (x, z).
    std::size_t FirstVertex(int32_t x, int32_t z) const {
        return (static_cast<std::size_t>(z) * static_cast<std::size_t>(CellsPerRow()) +
                static_cast<std::size_t>(x - 1)) *
               kVerticesPerCell;
    }
};

// Cells x = FirstX..LastX of cell row Z.
struct CellSpan {
    int32_t Z = 0;
    int32_t FirstX = 1;
    int32_t LastX = 0;
};

// Brings the arrays in step with `mesh`: a mesh of another size is laid out
// afresh, otherwise only the cell rows whose vertices, normals or texture
// coordinates differ from the copy are rebuilt. Returns the rows rebuilt.
// `changed`, when given, receives the cells whose corners or normals changed
// (nothing when the layout was made afresh).
int32_t SyncTerrainArrays(TerrainArrays& arrays, const TerrainMesh& mesh, std::vector<CellSpan>* changed = nullptr);

// The six clip planes of a view, in world coordinates.
struct ViewFrustum {
    double Planes[6][4] = {};
};

// From GL's column-major projection and modelview matrices.
ViewFrustum FrustumFromMatrices(const double projection[16], const double modelview[16]);

enum class BoxInView { Outside, Inside, Partly };

// Where the box lo..hi lies against the view (with the same margin as below).
BoxInView ClassifyBox(const ViewFrustum& frustum, const double lo[3], const double hi[3]);

// Which of cells firstX..lastX of row z may be visible, appended to `runs` as
// inclusive (first, last) column pairs; tests whole stretches of the row
// before single cells.
void VisibleCellRuns(const ViewFrustum& frustum, const TerrainMesh& mesh, int32_t z, int32_t firstX, int32_t lastX,
                     bool atWaterLevel, std::vector<std::pair<int32_t, int32_t>>& runs);

// False only when cell (x, z) lies wholly outside the view; a small margin
// keeps every cell GL would draw a pixel of. `atWaterLevel`: the cell as the
// water pass draws it, flat at Y = 0.
bool CellMayBeVisible(const ViewFrustum& frustum, const TerrainMesh& mesh, int32_t x, int32_t z,
                      bool atWaterLevel = false);

}  // namespace zq

#pragma once

// The terrain and water passes' fast path: every cell's two triangles laid
// out once as client vertex arrays (unshared vertices, so each triangle keeps
// its own flat normal), kept in step with the cached mesh: laid out afresh
// when the mesh was rebuilt, patched only inside the points the document's
// change notices named otherwise (nothing compares the mesh to find out),
// plus the view test that skips cells wholly outside the view. No GL here;
// the passes hand these arrays to GL.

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
    const TerrainMesh* Mesh = nullptr;  // the mesh they follow (the view's own, which outlives them)
    int32_t PointsX = 0;                // the grid they were laid out for
    int32_t PointsZ = 0;
    uint64_t Generation = 0;  // the mesh build they were laid out from
    bool Laid = false;
    // Control points changed in place since the last sync (inclusive).
    int32_t DirtyLeft = 0, DirtyRight = -1, DirtyTop = 0, DirtyBottom = -1;
    std::vector<float> Ground;  // cells by row z (0..R-2), then column x (1..C-1)
    std::vector<float> Water;
    // Set while one frame draws, so terrain and water sync once.
    bool SyncedThisFrame = false;

    int32_t CellsPerRow() const { return PointsX > 1 ? PointsX - 1 : 0; }
    int32_t CellRows() const { return PointsZ > 1 ? PointsZ - 1 : 0; }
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

// Heights of control points left..right, top..bottom (inclusive) changed in
// place in the mesh (their vertices' Y and the normals around them): the
// next sync rebuilds the cells they are corners of. MarkAllTerrainArrays:
// lay everything out afresh.
void MarkTerrainArrays(TerrainArrays& arrays, int32_t left, int32_t right, int32_t top, int32_t bottom);
void MarkAllTerrainArrays(TerrainArrays& arrays);

// Brings the arrays in step with `mesh`: another grid or another build of
// the mesh is laid out afresh, otherwise only the cells around the marked
// points are rebuilt. Returns the cell rows rebuilt. `changed`, when given,
// receives the cells rebuilt (every cell when laid out afresh).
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

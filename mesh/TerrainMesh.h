#pragma once

// The cached, drawable form of the terrain: one vertex per control point, two
// flat face normals per grid cell and two sets of texture coordinates. The
// terrain pass only reads these arrays; editing keeps them in step with the
// height grid. No GL here: this sits below editing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/SceneModel.h"
#include "scene/Vector3D.h"

namespace zq {

struct TexCoord2 {
    float s = 0.0f;
    float t = 0.0f;
};

// Every array carries the grid's spare column and row, like the height grid:
// vertices and texture coordinates (PointsX + 1) x (PointsZ + 1), normals
// (2 PointsX + 1) x (PointsZ + 1). Row-major, columns fastest.
//
// Grid cell (x, z), for x in 1..PointsX-1 and z in 0..PointsZ-2, has the
// corners (x-1, z), (x, z), (x-1, z+1), (x, z+1) and is drawn as
//   triangle A: V(x, z),   V(x-1, z),   V(x, z+1)    normal Normal(x, z, 0)
//   triangle B: V(x-1, z), V(x-1, z+1), V(x, z+1)    normal Normal(x, z, 1)
// both counter-clockwise seen from above.
struct TerrainMesh {
    int32_t PointsX = 0;  // the counts the arrays were built for
    int32_t PointsZ = 0;
    std::vector<Vector3D> TerrainVertices;
    std::vector<Vector3D> TerrainNormals;
    std::vector<TexCoord2> GroundTexCoords;
    std::vector<TexCoord2> WaterTexCoords;
    // Which build the arrays come from: every BuildTerrainMesh gives a new
    // number (no two builds anywhere share one), so whoever keeps something
    // made from the mesh sees a rebuild without comparing; changes in place
    // (a sculpt step, an undo of its tiles) are told by region instead.
    uint64_t Generation = 0;

    std::size_t VertexStride() const { return static_cast<std::size_t>(PointsX) + 1; }
    std::size_t NormalStride() const { return 2 * static_cast<std::size_t>(PointsX) + 1; }

    Vector3D& Vertex(int32_t x, int32_t z) { return TerrainVertices[VertexIndex(x, z)]; }
    const Vector3D& Vertex(int32_t x, int32_t z) const { return TerrainVertices[VertexIndex(x, z)]; }
    // t = 0: triangle A of cell (x, z); t = 1: triangle B.
    Vector3D& Normal(int32_t x, int32_t z, int32_t t) { return TerrainNormals[NormalIndex(x, z, t)]; }
    const Vector3D& Normal(int32_t x, int32_t z, int32_t t) const { return TerrainNormals[NormalIndex(x, z, t)]; }
    const TexCoord2& Ground(int32_t x, int32_t z) const { return GroundTexCoords[VertexIndex(x, z)]; }
    const TexCoord2& Water(int32_t x, int32_t z) const { return WaterTexCoords[VertexIndex(x, z)]; }

    // True when (x, z) is one of the editable control points the mesh was built for.
    bool HasPoint(int32_t x, int32_t z) const { return x >= 0 && z >= 0 && x < PointsX && z < PointsZ; }

    std::size_t VertexIndex(int32_t x, int32_t z) const {
        return static_cast<std::size_t>(z) * VertexStride() + static_cast<std::size_t>(x);
    }
    std::size_t NormalIndex(int32_t x, int32_t z, int32_t t) const {
        return static_cast<std::size_t>(z) * NormalStride() + 2 * static_cast<std::size_t>(x) +
               static_cast<std::size_t>(t);
    }
};

// out = normalised (p1 - p3) x (p2 - p3); a degenerate triangle gets (0, 0, 0).
void TriangleNormal(Vector3D& out, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3);

// Rebuilds all four arrays from the terrain (previous contents discarded).
// A repeat count so large that a texture tile would be shorter than one
// control point gets a tile of one point instead of a division by zero.
void BuildTerrainMesh(const Terrain& terrain, TerrainMesh& mesh);

// Recomputes the face normals of the cells around the effect area of radius
// sculptSize centred on control point (cx, cz), with a margin of one cell:
// columns max(cx - s - 1, 1) .. min(cx + s + 1, PointsX - 1), rows
// max(cz - s - 1, 0) .. min(cz + s + 1, PointsZ - 2). The caller has already
// copied every changed height into the vertices' Y.
void UpdateTerrainNormals(TerrainMesh& mesh, int32_t cx, int32_t cz, int32_t sculptSize);

// Recomputes the face normals of cells firstX..lastX of rows firstZ..lastZ,
// cut to the cells the mesh has (columns 1..PointsX-1, rows 0..PointsZ-2).
void UpdateTerrainNormalCells(TerrainMesh& mesh, int32_t firstX, int32_t lastX, int32_t firstZ, int32_t lastZ);

// Writes a height into a vertex's Y; ignores points the mesh was not built for,
// so a stale mesh is never overrun.
inline void SetVertexHeight(TerrainMesh& mesh, int32_t x, int32_t z, float height) {
    if (mesh.HasPoint(x, z)) mesh.Vertex(x, z).y = height;
}

// ------------------------------------------------------------ effect area

// How the cursor's control point is clamped before the window is cut.
enum class CentreClamp {
    LastPoint,   // c into 0..PointsX-1 (sculpt step, drawing, flatten's scan)
    PointCount,  // c into 0..PointsX (clipboard, flip/mirror/invert/set height, filter)
};

// The effect area: columns Left..Right and rows Top..Bottom inclusive, all
// inside the editable points; (Cx, Cz) is the clamped centre. Empty
// (Left > Right or Top > Bottom) only on a terrain without points.
struct EffectWindow {
    int32_t Cx = 0;
    int32_t Cz = 0;
    int32_t Left = 0;
    int32_t Right = -1;
    int32_t Top = 0;
    int32_t Bottom = -1;
};

// The effect area of radius `radius` around world (worldX, worldZ).
EffectWindow EffectAreaWindow(const Terrain& terrain, float worldX, float worldZ, int32_t radius,
                              CentreClamp clamp = CentreClamp::LastPoint);

// The cells the terrain pass (and the water pass) draws: columns
// FirstX..LastX, rows FirstZ..LastZ of cell indices as above.
struct CellRange {
    int32_t FirstX = 1;
    int32_t LastX = 0;
    int32_t FirstZ = 0;
    int32_t LastZ = -1;
};

// clipTerrain off: the whole grid. On: only the central 440 x 440 units.
// The result is cut to the grid's cells.
CellRange DrawnCellRange(const Terrain& terrain, bool clipTerrain);

// The same, also cut to the cells `mesh` holds: the terrain and water passes
// never overrun a mesh not yet rebuilt for the terrain's grid.
CellRange MeshCellRange(const Terrain& terrain, const TerrainMesh& mesh, bool clipTerrain);

}  // namespace zq

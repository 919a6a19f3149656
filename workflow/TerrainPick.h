#pragma once

// The ground under the mouse pointer: the pointer's ray from the camera, as
// the 3D view projects (a 45 degree vertical field of view, the camera's
// yaw, pitch and roll), cast into the terrain's drawn triangles. Exact on the
// triangles the terrain pass draws from the mesh (the same corners, the same
// diagonal); nothing is hit over the sky, off the terrain, beyond the far
// plane, outside the drawn cells (Clip Terrain) or in a cell with a height
// that is not finite.

#include <cstdint>

#include "mesh/TerrainMesh.h"
#include "render/RenderTypes.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"

namespace zq {

struct Ray {
    double Origin[3] = {0.0, 0.0, 0.0};
    double Direction[3] = {0.0, 0.0, -1.0};  // of length 1
};

// The ray through point (px, py) of a view `width` x `height` pixels across
// (0, 0 its top-left corner; the centre of the top-left pixel is 0.5, 0.5).
Ray PointerRay(const CameraState& camera, double px, double py, double width, double height);

struct TerrainHit {
    bool Hit = false;
    double Point[3] = {0.0, 0.0, 0.0};  // world position on the triangle
    double Distance = 0.0;              // along the ray
    int32_t CellX = 0;                  // the cell hit (as TerrainMesh numbers them)
    int32_t CellZ = 0;
};

// The first drawn triangle the ray meets within `maxDistance`, over the cells
// `cells` (DrawnCellRange / MeshCellRange), walking the grid's cells along
// the ray in order, so the cost grows with the cells it crosses, not the grid.
TerrainHit PickTerrain(const TerrainMesh& mesh, const CellRange& cells, const Ray& ray, double maxDistance);

}  // namespace zq

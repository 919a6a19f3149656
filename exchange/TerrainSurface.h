#pragma once

// What the textured 3D exports share: a smooth normal per control point and
// the ground texture as PNG bytes. No Qt here.

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/TerrainMesh.h"
#include "platform/platform.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// The unit normal at control point (col, row) of the mesh in world
// coordinates (Y up), from the slopes to its neighbours (one-sided at the
// edges); straight up where the ground is degenerate.
Vector3D PointNormal(const TerrainMesh& mesh, int32_t col, int32_t row);

// The terrain's ground texture (its stored name under `appFolder`) encoded as
// an RGB PNG, top row first. A failure when the terrain names no texture or
// it cannot be read.
// A texture by its stored name under `appFolder` as an RGB PNG; `what`
// ("water texture") names it in a failure.
Result<std::vector<uint8_t>> TexturePng(const std::string& stored, const std::string& what,
                                        const std::string& appFolder, Platform& pictures);

Result<std::vector<uint8_t>> GroundTexturePng(const Terrain& terrain, const std::string& appFolder, Platform& pictures);

}  // namespace zq

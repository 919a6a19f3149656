#pragma once

// The pieces of the editor the terrain dialogs change, and what the owner
// runs after a change (RefreshUI, then RenderScene).

#include <cstdint>
#include <functional>

#include "editing/History.h"
#include "render/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"

namespace zq {

struct TerrainEditTarget {
    Terrain& terrain;
    TerrainMesh& mesh;
    DocumentState& doc;
    UndoHistory& history;
    const Vector3D& cursor;
    int32_t sculptSize = 0;
    std::function<void()> afterChange;
};

}  // namespace zq

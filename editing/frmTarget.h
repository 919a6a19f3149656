#pragma once

// The pieces of the editor the terrain dialogs change, and what the owner
// runs after a change (RefreshUI, then RenderScene).

#include <cstdint>
#include <functional>

// HistoryStack has a member named like Qt's "slots" keyword macro: hide the
// macro while the header is read, whatever Qt header came first.
#pragma push_macro("slots")
#undef slots
#include "editing/History.h"
#pragma pop_macro("slots")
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

#pragma once

// The pieces of the editor the import dialogs replace, and what their owner
// runs afterwards. No Qt here.

#include <functional>

#include "editing/History.h"
#include "render/TerrainMesh.h"
#include "scene/SceneModel.h"

namespace zq {

struct ImportTarget {
    Terrain& terrain;
    TerrainMesh& mesh;
    DocumentState& doc;
    UndoHistory& history;
    // After OK built the terrain: LoadTerrainTextures and RenderScene.
    std::function<void()> afterImport;
    // After either button: ResetCamera and RefreshUI.
    std::function<void()> afterClose;
};

// OK of both import dialogs, around the conversion `fill`: ResetHistory, the
// conversion, default textures, mesh, TerrainPresent, then afterImport.
void ReplaceTerrain(const ImportTarget& target, const std::function<void(Terrain&)>& fill);

}  // namespace zq

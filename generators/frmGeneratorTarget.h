#pragma once

// The pieces of the editor the generator dialogs change, and what their
// owner runs afterwards.

#include <functional>

#include "editing/History.h"
#include "geometry/TrackTrace.h"
#include "render/TerrainMesh.h"
#include "scene/SceneModel.h"

namespace zq {

struct GeneratorTarget {
    Terrain& terrain;
    TerrainMesh& mesh;
    DocumentState& doc;
    UndoHistory& history;
    TrackData& track;
    const TrackTrace& trace;
    // After the terrain was replaced: LoadTerrainTextures, RenderScene,
    // RefreshUI, ResetCamera. After trees were placed: RenderScene.
    std::function<void()> afterChange;
};

}  // namespace zq

#pragma once

// The private effect-area clipboard: one square block of heights, in memory
// only. (The document's undo history is in document/History.h.)

#include <cstdint>
#include <vector>

#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"
#include "scene/World.h"

namespace zq {

// The copied block: heights[j * (2h + 1) + i] is column offset i, row offset j
// from the block's north-west corner (lowest column, lowest row).
struct EffectClipboard {
    std::vector<float> heights;
    int32_t HalfSizeX = 0;
    int32_t HalfSizeZ = 0;
    bool valid = false;

    float At(int32_t i, int32_t j) const {
        return heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(2 * HalfSizeX + 1) +
                       static_cast<std::size_t>(i)];
    }
};

// Copies the effect area of radius `sculptSize` around the cursor into the
// clipboard, anchored at the window's north-west corner; cells beyond the grid
// stay 0. No-op unless doc.TerrainPresent.
void CopyEffectArea(EffectClipboard& clipboard, const Terrain& terrain, const DocumentState& doc,
                    const Vector3D& cursor, int32_t sculptSize);

// Writes the block back around the cursor, anchored at the north-west corner of
// the window cut to the grid, heights exactly as stored; rebuilds the mesh.
// No-op unless doc.TerrainPresent and the clipboard is valid. The caller takes
// the undo level (PushUndo) first.
void PasteEffectArea(const EffectClipboard& clipboard, Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc,
                     const Vector3D& cursor);
// The same on the terrain alone, writing inside PasteWindow only: the
// document door brings the mesh in step there.
void PasteEffectArea(const EffectClipboard& clipboard, Terrain& terrain, const DocumentState& doc,
                     const Vector3D& cursor);
// The points a paste around the cursor writes (none without a valid block).
EffectWindow PasteWindow(const EffectClipboard& clipboard, const Terrain& terrain, const Vector3D& cursor);

}  // namespace zq
